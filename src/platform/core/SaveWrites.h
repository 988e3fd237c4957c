#pragma once
// Something the player keeps has just reached its file whole: a committed write of the preference
// store or of its backup, a flight journal put in place, a line of the analytics record. On the
// desktop the file system keeps it from then on and nobody listens. A host whose data folder lives
// in memory until it is copied out (the browser keeps it in IndexedDB) listens, copies the folder
// out and tells whether every write noted so far has been kept.
namespace Corvane::Velomir::Platform {

class SaveWriteListener {
public:
    virtual ~SaveWriteListener() = default;
    virtual void written() = 0;
    // Every write noted so far is kept where it outlives the program.
    virtual bool kept() const = 0;
};

// The one listener, or none (nullptr). The caller keeps it alive while it is installed.
void SetSaveWriteListener(SaveWriteListener* listener);
void NoteSaveWritten();
// True without a listener: a file written whole is kept.
bool SaveWritesKept();

} // namespace Corvane::Velomir::Platform

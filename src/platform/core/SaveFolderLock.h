#pragma once
// One game per save folder. Two games on one folder each save from their own copy of the progress
// and undo each other's results and purchases, and their backups trip over each other, so a run
// that opens the folder holds an advisory lock (flock) on `velomir.lock` in it for as long as it
// runs. The system lets go of the lock when the process ends, however it ends: a crashed game never
// locks the player out.
#include <filesystem>
#include <string>

namespace Corvane::Velomir::Platform {

class SaveFolderLock {
public:
    enum class State {
        Held,       // this process holds the folder
        Busy,       // another process holds it
        Unlockable, // no lock file can be made or opened (a read-only folder): nobody can be kept out
    };

    // Takes the folder's lock (the folder is made when missing), waiting up to `waitSeconds` of
    // wall time for another process to let it go.
    static SaveFolderLock take(const std::filesystem::path& folder, double waitSeconds = 0.0);

    SaveFolderLock(SaveFolderLock&& other) noexcept;
    SaveFolderLock& operator=(SaveFolderLock&& other) noexcept;
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;
    ~SaveFolderLock();

    State state() const { return m_state; }
    // Why the folder could not be locked (Unlockable); empty otherwise.
    const std::string& problem() const { return m_problem; }

    static std::filesystem::path lockFile(const std::filesystem::path& folder);

private:
    SaveFolderLock() = default;

    int m_fd = -1;
    State m_state = State::Unlockable;
    std::string m_problem;
};

} // namespace Corvane::Velomir::Platform

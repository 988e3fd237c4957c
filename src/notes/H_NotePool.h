#pragma once
// The note objects of a level, made once when the pool starts and recycled: an object is in use
// while it is active and free while it is inactive; the pool keeps no other state. Taking one is
// a scan from the start, so the lowest free slot is reused first.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Notes {

class H_NotePool : public Platform::Component {
public:
    // The slots; their number is authored (resize before the pool starts).
    std::vector<Platform::Ref<Platform::SceneObject>> notes;
    std::vector<Platform::Ref<Platform::SceneObject>> longNotes;
    Platform::ObjectTemplate notePrefab;
    Platform::ObjectTemplate longNotePrefab;

    // Fills every slot with a new, deactivated instance of its template.
    void init(const Platform::ObjectTemplate& notePrefab, const Platform::ObjectTemplate& longNotePrefab);
    // A free single-note object, activated; nothing when every one is in use.
    Platform::SceneObject* GetAnObject();
    // The same for long notes.
    Platform::SceneObject* GetAnLongNote();
    // Frees an object (deactivates it).
    void Nonuse(Platform::SceneObject* obj);

protected:
    void start() override;

private:
    void Fill(std::vector<Platform::Ref<Platform::SceneObject>>& slots,
              const Platform::ObjectTemplate& prefab);
    static Platform::SceneObject* TakeFree(const std::vector<Platform::Ref<Platform::SceneObject>>& slots);
};

} // namespace Corvane::Velomir::Notes

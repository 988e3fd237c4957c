/*
 * Clones two templates into the slot lists at start, then lends clones out by activating them and
 * takes them back by deactivating them. Both lists go through the same fill and scan. They must be
 * sized before start, since nothing here adds slots.
 */
#include "notes/H_NotePool.h"

#include "notes/H_Note.h"
#include "notes/H_NoteManager.h"

namespace Corvane::Velomir::Notes {

using namespace Platform;

void H_NotePool::start() {
    init(notePrefab, longNotePrefab);
}

void H_NotePool::init(const ObjectTemplate& notePrefab, const ObjectTemplate& longNotePrefab) {
    Fill(notes, notePrefab);
    Fill(longNotes, longNotePrefab);
}

void H_NotePool::Fill(std::vector<Ref<SceneObject>>& slots, const ObjectTemplate& prefab) {
    H_NoteManager* manager = object().getComponentInParent<H_NoteManager>();
    for (Ref<SceneObject>& slot : slots) {
        SceneObject* obj = engine().instantiate(prefab, &transform());
        // A failed clone leaves its slot as it was; TakeFree passes over empty slots.
        if (!obj)
            continue;
        // The templates are authored apart from the level's note manager; link them here.
        if (auto* note = obj->getComponentInChildren<H_Note>(true)) {
            // The clone's root, even when the H_Note sits on a child.
            note->notePlane = obj;
            if (!note->manager)
                note->manager = manager;
        }
        obj->setActive(false);
        slot = obj;
    }
}

SceneObject* H_NotePool::TakeFree(const std::vector<Ref<SceneObject>>& slots) {
    for (const Ref<SceneObject>& slot : slots) {
        SceneObject* obj = slot.get();
        if (obj && !obj->activeSelf()) {
            // Marks the object as taken, so the next scan skips it.
            obj->setActive(true);
            return obj;
        }
    }
    return nullptr;
}

SceneObject* H_NotePool::GetAnObject() {
    return TakeFree(notes);
}

SceneObject* H_NotePool::GetAnLongNote() {
    return TakeFree(longNotes);
}

void H_NotePool::Nonuse(SceneObject* obj) {
    if (obj)
        obj->setActive(false);
}

} // namespace Corvane::Velomir::Notes

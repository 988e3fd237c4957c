#include "guide/Guide.h"

#include "notes/H_NoteManager.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::NoviceGuide {

void Guide::SetNodeManager(Notes::H_NoteManager* noteManager) {
    m_noteManager = noteManager;
}

void Guide::Show() {
    object().setActive(true);
}

} // namespace Corvane::Velomir::NoviceGuide

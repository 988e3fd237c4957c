#pragma once
// The tutorial level's lessons. The game manager hands it the level's note manager and shows it;
// the lessons themselves come with the tutorial.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Corvane::Velomir::Notes {
class H_NoteManager;
}

namespace Corvane::Velomir::NoviceGuide {

class Guide : public Platform::Component {
public:
    void SetNodeManager(Notes::H_NoteManager* noteManager);
    void Show();
    Notes::H_NoteManager* nodeManager() const { return m_noteManager.get(); }

private:
    Platform::Ref<Notes::H_NoteManager> m_noteManager;
};

} // namespace Corvane::Velomir::NoviceGuide

/*
 * Runs the animation step over the enabled components, poses the transforms a clip names and hands
 * clip events to the object's components. Enabling joins the AnimationSystem's member list, and
 * disabling or destruction leaves it; animate calls advance, which steps the members, and their
 * events reach deliver through fireEvents. Members may come and go while the list is walked, so
 * leaving only blanks a slot, and the list is closed up after the walk.
 */
#include "platform/anim/AnimatedComponent.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Corvane::Velomir::Platform {

AnimatedComponent::~AnimatedComponent() {
    if (m_system)
        m_system->leave(*this);
}

void AnimatedComponent::onEnable() {
    if (!m_system)
        AnimationSystem::of(engine()).join(*this);
}

void AnimatedComponent::onDisable() {
    if (m_system)
        m_system->leave(*this);
}

void ClipBinding::apply(SceneObject& root, const AnimationClip& clip, float time) {
    const auto& tracks = clip.tracks();
    // Paths are looked up again only when the clip or its track count changes. A binding must
    // therefore stay with one root, and a target that was null when looked up stays skipped until
    // then.
    if (m_clip != &clip || m_trackCount != tracks.size()) {
        m_clip = &clip;
        m_trackCount = tracks.size();
        m_targets.clear();
        for (const auto& track : tracks)
            m_targets.emplace_back(track.path().empty() ? &root : root.find(track.path()));
    }
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (SceneObject* target = m_targets[i].get())
            tracks[i].apply(target->transform(), time);
}

bool AnimatedComponent::deliver(const AnimationClip& clip, const AnimationEvent& event) {
    SceneObject& o = object();
    if (!o.activeInHierarchy())
        return false;
    const std::shared_ptr<Lifeline> life = lifeline();
    int handled = 0;
    // Handlers may add components; walk by index and re-read the size.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->destroyed())
            continue;
        if (c->receive(event.functionName, event.argument))
            ++handled;
        // The handler may have destroyed this component and its object. The shared lifeline can
        // still be read then, so it has to be checked before o is used again.
        if (!life->alive)
            return handled > 0; // the object went with it
    }
    if (handled == 0 && event.requireReceiver)
        Log::error("AnimationEvent '" + event.functionName + "' of clip '" + clip.name() +
                   "' has no receiver on '" + o.name() + "'");
    return handled > 0;
}

// ---- AnimationSystem

AnimationSystem& AnimationSystem::of(Engine& engine) {
    if (auto* existing = engine.subsystem<AnimationSystem>())
        return *existing;
    Log::warning("AnimationSystem was not added at start-up; adding it on first use");
    return engine.addSubsystem<AnimationSystem>();
}

void AnimationSystem::join(AnimatedComponent& member) {
    member.m_system = this;
    member.m_memberIndex = m_members.size();
    m_members.push_back(&member);
}

void AnimationSystem::leave(AnimatedComponent& member) {
    if (member.m_memberIndex < m_members.size() && m_members[member.m_memberIndex] == &member) {
        // Erasing here would shift later members in the middle of a step. With A, B and C, if A's
        // event disables B, slot 1 goes null, C is still stepped at 2, and afterwards it moves to
        // 1.
        m_members[member.m_memberIndex] = nullptr;
        ++m_holes;
    }
    member.m_system = nullptr;
}

void AnimationSystem::animate(Engine& engine) {
    advance(engine.time().deltaTime);
}

void AnimationSystem::advance(float deltaTime) {
    // Members enabled during this step (by an event) start in the next one.
    const std::size_t count = m_members.size();
    for (std::size_t i = 0; i < count; ++i)
        if (AnimatedComponent* m = m_members[i])
            m->advanceAnimation(deltaTime);
    if (m_holes > 0) {
        std::erase(m_members, nullptr);
        for (std::size_t i = 0; i < m_members.size(); ++i)
            m_members[i]->m_memberIndex = i;
        m_holes = 0;
    }
}

} // namespace Corvane::Velomir::Platform

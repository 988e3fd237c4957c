#pragma once
// The animation component: named states, each playing one clip on this object and its
// descendants. One state plays at a time; playing a state stops the others.
//
// A state's time is a plain field: set it to jump (the next animation step shows exactly that
// time's pose, and events are fired from that time on, never for the part skipped). play() keeps
// the time of a state that is already playing, and starts a stopped one from its time (0 after a
// stop). Playback advances on game time times the state's speed.
//
// Events belong to the clip (see AnimationClip) and are fired once each time playback crosses
// them; one exactly at the clip's end fires when the end is reached.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatedComponent.h"
#include "platform/anim/AnimationClip.h"

namespace Corvane::Velomir::Platform {

class AnimationState {
public:
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip);

    // Seconds into the state; a looping state's time keeps counting past the clip's length.
    float time = 0.0f;
    float speed = 1.0f;
    // Taken from the clip when the state is made.
    WrapMode wrapMode = WrapMode::Once;

    const std::string& name() const { return m_name; }
    const std::shared_ptr<AnimationClip>& clip() const { return m_clip; }
    float length() const { return m_clip ? m_clip->length() : 0.0f; }
    // Time over length (1 at the end of the first cycle).
    float normalizedTime() const;
    bool playing() const { return m_playing; }

private:
    friend class Animation;
    std::string m_name;
    std::shared_ptr<AnimationClip> m_clip;
    bool m_playing = false;
    std::function<std::shared_ptr<AnimationClip>()> m_source; // makes the clip when first asked for
    bool m_fresh = true;                                      // started or rewound since the last step
    float m_steppedTime = 0.0f; // the time the last step left, to notice a time set from outside
    double m_exactTime = 0.0;   // summed in double so that N frames reach exactly N frame steps
    ClipBinding m_binding;
};

class Animation final : public AnimatedComponent {
public:
    Animation();
    ~Animation() override;

    // Adds a state playing `clip` under `name` (the clip's name when empty); a state of that name
    // is replaced. The first clip added becomes the current clip unless one is set.
    AnimationState& addClip(std::shared_ptr<AnimationClip> clip, std::string name = {});
    // Adds a state whose clip `source` makes the first time the state is looked up or played: an
    // object that can fly many long paths pays only for the one it flies. Such a state never
    // becomes the current clip by being added.
    using ClipSource = std::function<std::shared_ptr<AnimationClip>()>;
    AnimationState& addClip(std::string name, ClipSource source);
    std::size_t stateCount() const { return m_states.size(); }

    // The current ("default") clip: what play() without a name plays.
    const std::shared_ptr<AnimationClip>& clip() const { return m_clip; }
    void setClip(std::shared_ptr<AnimationClip> clip);

    // The state of that name; an unknown name logs an error and gives a stand-in state that
    // nothing plays. findState gives nullptr instead.
    AnimationState& state(std::string_view name);
    AnimationState* findState(std::string_view name);
    // The state playing the current clip (made on demand under the clip's name).
    AnimationState* currentClipState();

    // Plays the current clip's state; false when there is no current clip.
    bool play();
    // Plays the named state; false (and an error logged) when there is none.
    bool play(std::string_view name);
    // Stops every state and rewinds it to time 0; the pose stays where it is.
    void stop();
    void stop(std::string_view name);
    // Sets the time of every state (or of the named one) back to 0.
    void rewind();
    void rewind(std::string_view name);

    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    // When set, the current clip starts playing when the component starts.
    bool playAutomatically = false;

protected:
    void start() override;
    void advanceAnimation(float deltaTime) override;

private:
    AnimationState& missingState();
    void resolve(AnimationState& state);
    AnimationState* stateNamed(std::string_view name); // as it stands, its clip perhaps not made yet
    void startState(AnimationState& state);
    void stopState(AnimationState& state);

    std::vector<std::unique_ptr<AnimationState>> m_states;
    std::shared_ptr<AnimationClip> m_clip;
    AnimationState* m_playing = nullptr;
    std::uint32_t m_epoch = 0; // bumped by every play, stop, rewind and clip change
    std::unique_ptr<AnimationState> m_missing;
};

} // namespace Corvane::Velomir::Platform

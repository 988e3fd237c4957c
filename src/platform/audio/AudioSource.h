#pragma once
// A component that plays clips through the engine's AudioSystem: one clip at a time with play,
// pause, resume, stop and seek, plus any number of overlapping one-shots.
//
// Its playback position time() is the song clock: updated once per frame, smooth, never going
// backwards while playing (a loop wraps to its start), held while paused, jumping at once on a
// seek or a new play. A source stops when its component is disabled or destroyed.
//
// Main thread only. Without an AudioSystem in the engine a source is silent and its position
// holds where it was started.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace Corvane::Velomir::Platform {

class AudioSystem;

// Which of the mix's two volumes a source follows: the player turns music and effects up and
// down apart.
enum class AudioGroup : std::uint8_t { Effects, Music };

class AudioSource : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(std::shared_ptr<const AudioClip> clip) : m_clip(std::move(clip)) {}
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return m_clip; }
    // A different clip stops what the source is playing (its one-shots go on).
    void setClip(std::shared_ptr<const AudioClip> clip);
    bool loop() const { return m_loop; }
    void setLoop(bool loop);
    float volume() const { return m_volume; }
    // Clamped to 0..1; applies to the clip and the one-shots, at once.
    void setVolume(float volume);
    // Effects unless told; the group's volume multiplies the source's own, at once.
    AudioGroup group() const { return m_group; }
    void setGroup(AudioGroup group);
    // Plays the clip whenever the component becomes enabled.
    bool playOnAwake() const { return m_playOnAwake; }
    void setPlayOnAwake(bool play) { m_playOnAwake = play; }

    // Stopped: plays from time() (0 unless it was set). Paused: continues, as resume() does.
    // Playing: starts again from the beginning. Nothing without a clip; a warning on a source
    // that is not active and enabled.
    void play();
    void pause();
    // Plays the clip from its start with its first sample on this mixer frame (VoiceStart::kNow or
    // one already mixed: at once), so that it sounds at an exact place against another source.
    // `cue` and `cueSeconds` go into the record of started clips.
    void playAt(std::int64_t mixerFrame, std::int64_t cue = -1, double cueSeconds = 0.0);
    // The mixer frame at which this source's clip reaches `seconds`, by the run it plays now;
    // nothing when it is not playing or the mixer has not begun that run yet.
    std::optional<double> mixerFrameAt(double seconds) const;
    // Continues a paused source from where it paused ("UnPause"); nothing otherwise.
    void resume();
    // Stops the clip and the one-shots and rewinds to 0.
    void stop();
    // Plays a clip once, over whatever else plays, at volume × volumeScale.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

    // Seconds into the clip.
    double time() const { return m_time; }
    // Seeks (clamped into the clip); a stopped source will start there.
    void setTime(double seconds);
    bool isPlaying() const { return m_state == State::Playing; }
    bool isPaused() const { return m_state == State::Paused; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    static constexpr std::size_t kUntracked = static_cast<std::size_t>(-1);
    enum class State { Stopped, Playing, Paused };

    AudioSystem* system();
    bool mayPlay() const;
    // The source's volume times its group's.
    float gain() const;
    void startClip(double seconds, bool announce, const VoiceStart& extra = {});
    void stopClip();
    double clampToClip(double seconds) const;
    // Once per frame from the AudioSystem while the clip plays.
    void refresh(double audibleFrame);

    std::shared_ptr<const AudioClip> m_clip;
    bool m_loop = false;
    float m_volume = 1.0f;
    AudioGroup m_group = AudioGroup::Effects;
    bool m_playOnAwake = false;

    State m_state = State::Stopped;
    double m_time = 0.0;
    // The clip position last shown, unwrapped (see VoiceSnapshot), so it never goes backwards.
    double m_heardFrames = 0.0;
    VoiceHandle m_voice;

    AudioSystem* m_system = nullptr;
    std::uint64_t m_id = 0;
    std::size_t m_trackIndex = kUntracked;
    std::size_t m_registryIndex = kUntracked;
};

} // namespace Corvane::Velomir::Platform

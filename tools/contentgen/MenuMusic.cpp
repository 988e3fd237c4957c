#include "contentgen/MenuMusic.h"

#include "charttool/Pitch.h"
#include "contentgen/Audio.h"
#include "contentgen/Bell.h"
#include "contentgen/Percussion.h"
#include "contentgen/Piano.h"
#include "contentgen/Reverb.h"
#include "contentgen/Song.h"
#include "contentgen/SynthStrings.h"

#include <map>

namespace Corvane::Velomir::Tools {

namespace {

// One note: beat within its bar, piano key, length in beats.
struct Note {
    double beat;
    int key;
    double beats;
};

// The track being written: a dry bus, a reverb send, and a tail past the loop point that is folded
// back onto the start at the end, so the last bar's ringing carries into the first.
class Loop {
public:
    Loop(double bpm, int bars) : m_beat(60.0 / bpm), m_bars(bars) {
        const std::size_t frames = secondsToFrames(bars * 4 * m_beat);
        m_length = frames;
        m_dry = Stereo(frames + secondsToFrames(6.0));
        m_send.assign(m_dry.frames(), 0.0f);
    }
    int bars() const { return m_bars; }
    double beatSeconds() const { return m_beat; }
    std::size_t frameOf(int bar, double beat) const { return secondsToFrames((bar * 4 + beat) * m_beat); }

    void add(const Mono& clip, int bar, double beat, double gain, double pan, double send) {
        const std::size_t at = frameOf(bar, beat);
        mixInto(m_dry, clip, at, gain, pan);
        for (std::size_t i = 0; i < clip.size() && at + i < m_send.size(); ++i)
            m_send[at + i] += static_cast<float>(gain * send) * clip[i];
    }

    Stereo finish(double roomSize, double wetGain) {
        const Stereo wet = reverberate(m_send, roomSize, 0.3);
        for (std::size_t i = 0; i < m_dry.frames(); ++i) {
            m_dry.left[i] += static_cast<float>(wetGain) * wet.left[i];
            m_dry.right[i] += static_cast<float>(wetGain) * wet.right[i];
        }
        Stereo loop(m_length);
        for (std::size_t i = 0; i < m_dry.frames(); ++i) {
            loop.left[i % m_length] += m_dry.left[i];
            loop.right[i % m_length] += m_dry.right[i];
        }
        // Loudness first, then the limiter; twice, since limiting takes a little away.
        for (int pass = 0; pass < 2; ++pass) {
            const auto gain = static_cast<float>(dbToGain(kMenuLoudness - integratedLoudness(loop)));
            for (std::size_t i = 0; i < loop.frames(); ++i) {
                loop.left[i] *= gain;
                loop.right[i] *= gain;
            }
            limitPeaks(loop, kSongCeiling);
        }
        return loop;
    }

private:
    double m_beat;
    int m_bars;
    std::size_t m_length = 0;
    Stereo m_dry;
    Mono m_send;
};

// Clips are made once per key and reused for every note on it.
class Voices {
public:
    const Mono& get(Mono (*render)(int), int key) {
        auto& slot = m_clips[{render, key}];
        if (slot.empty())
            slot = render(key);
        return slot;
    }

private:
    std::map<std::pair<Mono (*)(int), int>, Mono> m_clips;
};

// A clip cut to a held length, with a short release so it does not click.
Mono held(const Mono& clip, double seconds) {
    Mono cut(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(
                                              std::min(clip.size(), secondsToFrames(seconds + 0.25))));
    fadeOutTail(cut, 0.25);
    return cut;
}

// A warm drone for the shop: two detuned saws per pitch through a slowly breathing low-pass.
Mono renderDrone(const std::vector<int>& keys, double seconds, double phase) {
    Mono clip(secondsToFrames(seconds), 0.0f);
    for (int key : keys) {
        const double hz = keyFrequency(key);
        Saw a(hz * 0.998, 0.1), b(hz * 1.003, 0.6);
        Biquad tone = Biquad::lowpass(hz * 3.0, 0.7);
        for (std::size_t i = 0; i < clip.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double breathe = 0.8 + 0.2 * std::sin(kTwoPi * (t / 7.0 + phase));
            clip[i] += static_cast<float>(0.5 * breathe) * tone.process(0.5f * (a.next() + b.next()));
        }
    }
    return clip;
}

// A plucked long-necked lute: bright partials that fall away fast, a slight drop of pitch as the
// string settles, and a soft body resonance.
Mono renderLute(int key, double seconds) {
    Mono clip(secondsToFrames(seconds), 0.0f);
    const double hz = keyFrequency(key);
    double phase = 0.0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = hz * (1.0 + 0.006 * std::exp(-t / 0.03));
        phase += kTwoPi * f / kSampleRate;
        double tone = 0.0;
        for (int h = 1; h <= 7; ++h)
            tone += std::sin(h * phase) * std::exp(-t * (1.2 + 2.6 * h)) / h;
        tone += 0.15 * std::sin(kTwoPi * 180.0 * t) * std::exp(-t / 0.04);
        clip[i] = static_cast<float>(tone * attackDecay(t, 0.003, 1.1));
    }
    fadeOutTail(clip, 0.15);
    return clip;
}

// Triads in a comfortable middle register, by root key.
std::vector<int> triad(int root, bool minor) {
    return {root, root + (minor ? 3 : 4), root + 7};
}

// ---- home: bright and hopeful, D major, 112 beats a minute

Stereo adventuresInMagical() {
    Loop loop(112.0, 16);
    Voices voices;
    struct Chord {
        int root; // key of the chord's root in the bass octave
        bool minor;
    };
    // D A Bm G twice, then G A F#m Bm, G A D D.
    const Chord D{30, false}, A{25, false}, Bm{27, true}, G{23, false}, Fm{22, true};
    const Chord chords[16] = {D, A, Bm, G, D, A, Bm, G, G, A, Fm, Bm, G, A, D, D};
    const std::vector<Note> melody[16] = {
        {{0, 46, 1}, {1, 49, 1}, {2, 54, 1.5}, {3.5, 53, 0.5}},
        {{0, 56, 1.5}, {1.5, 54, 0.5}, {2, 53, 1}, {3, 49, 1}},
        {{0, 51, 1}, {1, 54, 1}, {2, 58, 1.5}, {3.5, 56, 0.5}},
        {{0, 54, 2}, {2, 51, 1}, {3, 49, 1}},
        {{0, 46, 0.5}, {0.5, 49, 0.5}, {1, 54, 1}, {2, 56, 1}, {3, 58, 1}},
        {{0, 61, 1.5}, {1.5, 58, 0.5}, {2, 56, 2}},
        {{0, 54, 1}, {1, 56, 1}, {2, 58, 1}, {3, 54, 1}},
        {{0, 59, 1}, {1, 58, 1}, {2, 54, 2}},
        {{0, 51, 1}, {1, 54, 1}, {2, 59, 2}},
        {{0, 61, 1.5}, {1.5, 59, 0.5}, {2, 58, 1}, {3, 56, 1}},
        {{0, 58, 1}, {1, 56, 0.5}, {1.5, 54, 0.5}, {2, 53, 2}},
        {{0, 54, 1}, {1, 51, 1}, {2, 54, 1}, {3, 56, 1}},
        {{0, 59, 1.5}, {1.5, 58, 0.5}, {2, 56, 1}, {3, 54, 1}},
        {{0, 56, 1}, {1, 58, 1}, {2, 61, 2}},
        {{0, 58, 2}, {2, 54, 2}},
        {{0, 54, 3}},
    };
    const Mono kick = renderDrum(Drum::Kick), snare = renderDrum(Drum::Snare),
               hat = renderDrum(Drum::ClosedHat), crash = renderDrum(Drum::Crash);
    const double beat = loop.beatSeconds();
    for (int bar = 0; bar < loop.bars(); ++bar) {
        const Chord& chord = chords[bar];
        // Pad: the chord held over the bar on the slow strings, an octave above the bass.
        for (int key : triad(chord.root + 12, chord.minor))
            loop.add(held(voices.get(&renderSynthStringSlowKey, key + 12), 4 * beat), bar, 0, 0.16,
                     (key % 3 - 1) * 0.3, 0.5);
        // Bass: root on one, fifth on three, a pickup before the next bar.
        loop.add(held(voices.get(&renderPianoKey, chord.root), 1.8 * beat), bar, 0, 0.55, 0.0, 0.1);
        loop.add(held(voices.get(&renderPianoKey, chord.root + 7), 1.4 * beat), bar, 2, 0.45, 0.0, 0.1);
        loop.add(held(voices.get(&renderPianoKey, chord.root + 12), 0.45 * beat), bar, 3.5, 0.35, 0.0, 0.1);
        // Arpeggio: the chord's tones in eighths, two octaves up, on the bell.
        const std::vector<int> tones = triad(chord.root + 24, chord.minor);
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int i = 0; i < 8; ++i)
            loop.add(held(voices.get(&renderBellKey, tones[pattern[i]] + 12), 0.5 * beat), bar, 0.5 * i,
                     i % 2 ? 0.07 : 0.1, i % 2 ? 0.45 : -0.45, 0.4);
        // The tune on the piano.
        for (const Note& note : melody[bar])
            loop.add(held(voices.get(&renderPianoKey, note.key), note.beats * beat), bar, note.beat, 0.5, 0.1,
                     0.35);
        // Drums: a light, steady pulse.
        loop.add(kick, bar, 0, 0.6, 0.0, 0.05);
        loop.add(kick, bar, 2.5, 0.45, 0.0, 0.05);
        loop.add(snare, bar, 1, 0.32, 0.05, 0.15);
        loop.add(snare, bar, 3, 0.35, 0.05, 0.15);
        for (int i = 0; i < 8; ++i)
            loop.add(hat, bar, 0.5 * i, i % 2 ? 0.12 : 0.18, 0.3, 0.05);
        if (bar % 8 == 0)
            loop.add(crash, bar, 0, 0.16, -0.3, 0.2);
    }
    return loop.finish(0.8, 0.3);
}

// ---- shop: calm and a little exotic, D with a raised third and a flat second, 84 beats a minute

Stereo kashmir() {
    Loop loop(84.0, 16);
    Voices voices;
    // D Eb F# G A Bb C: the lute's tune over a drone of D and A.
    const std::vector<Note> melody[16] = {
        {{0, 42, 1}, {1, 43, 0.5}, {1.5, 46, 0.5}, {2, 47, 2}},
        {{0, 49, 1.5}, {1.5, 47, 0.5}, {2, 46, 1}, {3, 43, 1}},
        {{0, 42, 3}},
        {{2, 49, 1}, {3, 50, 1}},
        {{0, 50, 1}, {1, 49, 0.5}, {1.5, 47, 0.5}, {2, 49, 2}},
        {{0, 52, 1}, {1, 50, 1}, {2, 49, 1}, {3, 47, 1}},
        {{0, 46, 1}, {1, 43, 1}, {2, 42, 2}},
        {},
        {{0, 54, 2}, {2, 52, 1}, {3, 50, 1}},
        {{0, 49, 1.5}, {1.5, 50, 0.5}, {2, 52, 2}},
        {{0, 50, 1}, {1, 49, 1}, {2, 47, 1}, {3, 46, 1}},
        {{0, 43, 2}, {2, 46, 2}},
        {{0, 47, 1}, {1, 49, 1}, {2, 50, 1}, {3, 49, 1}},
        {{0, 47, 1}, {1, 46, 1}, {2, 43, 2}},
        {{0, 42, 4}},
        {},
    };
    const double beat = loop.beatSeconds();
    const double barSeconds = 4 * beat;
    // The drone runs through the whole loop (and its tail), breathing slowly.
    const Mono drone = renderDrone({18, 25, 30}, loop.bars() * barSeconds + 4.0, 0.0);
    loop.add(drone, 0, 0, 0.2, 0.0, 0.3);
    // A frame drum: a deep stroke, a dry slap, and fingertip ticks.
    const Mono doum = renderModes({{72, 1.0, 0.35}, {118, 0.4, 0.18}, {260, 0.15, 0.06}}, 0.9, 0.002);
    const Mono tek = renderModes({{410, 0.6, 0.05}, {930, 0.5, 0.03}, {2100, 0.3, 0.015}}, 0.25, 0.001);
    const Mono tick = renderModes({{1800, 0.4, 0.01}, {3600, 0.3, 0.006}}, 0.08, 0.0005);
    for (int bar = 0; bar < loop.bars(); ++bar) {
        loop.add(doum, bar, 0, 0.55, 0.0, 0.15);
        loop.add(tek, bar, 1.5, 0.3, 0.2, 0.2);
        loop.add(doum, bar, 2.5, 0.35, 0.0, 0.15);
        loop.add(tek, bar, 3, 0.28, 0.2, 0.2);
        for (int i = 0; i < 8; ++i)
            loop.add(tick, bar, 0.5 * i + 0.25, 0.08, -0.35, 0.1);
        for (const Note& note : melody[bar]) {
            Mono pluck = renderLute(note.key, note.beats * beat + 0.8);
            loop.add(pluck, bar, note.beat, 0.42, -0.1, 0.45);
            // The long notes are tremolo-picked, as a lute player holds them.
            for (double t = 0.5; t < note.beats - 0.2; t += 0.5)
                loop.add(renderLute(note.key, 0.6), bar, note.beat + t, 0.18, -0.1, 0.45);
        }
        // A bell answers at the end of every fourth bar.
        if (bar % 4 == 3)
            loop.add(held(voices.get(&renderBellKey, 61), 2.0), bar, 3, 0.12, 0.4, 0.6);
    }
    return loop.finish(0.9, 0.4);
}

} // namespace

const std::vector<std::string>& menuTracks() {
    static const std::vector<std::string> names{"adventures_in_magical", "kashmir"};
    return names;
}

Stereo renderMenuTrack(std::string_view name) {
    if (name == "adventures_in_magical")
        return adventuresInMagical();
    if (name == "kashmir")
        return kashmir();
    return Stereo();
}

} // namespace Corvane::Velomir::Tools

/*
 * Renders a score into a finished stereo accompaniment. The score's arrangement name picks an
 * arranger, which places drums, bass, arpeggio and pads on a dry stereo bus and a mono reverb
 * send. The reverb of that send is added back to the dry bus, and the result goes through
 * loudness, limiting and fades. What plays at a given beat comes from a table of section styles,
 * and code here compares addresses inside that table to tell whether two beats share a style.
 */
#include "contentgen/Song.h"

#include "charttool/Pitch.h"
#include "contentgen/Audio.h"
#include "contentgen/Percussion.h"
#include "contentgen/Reverb.h"

#include <algorithm>
#include <map>

namespace Corvane::Velomir::Tools {

namespace {

// Tolerance in beats, because positions built by adding doubles may miss an exact beat by a
// rounding error.
constexpr double kEpsilon = 1e-9;

struct Hit {
    double beat;     // within the measure
    double velocity; // 0..1
};

enum class Degree { Root, Fifth, Octave };

struct BassStep {
    double beat;
    double beats;
    Degree degree;
    double velocity;
};

// What the band plays in one kind of section. Positions are beats within a 4/4 measure.
struct BandStyle {
    // The style table fills these members by position, so changing their order would silently hand
    // one drum's hits to another.
    std::vector<Hit> kick, snare, sideStick, closedHat, openHat;
    std::vector<BassStep> bass;
    double pad = 1.0;
    double arp = 0.0; // 0: no arpeggio
};

// Covers four beats, from 0 to 3.5. skipLast leaves out 3.5, where the "full" style puts an open
// hat instead. In a three-beat measure renderBand drops the hits at 3 and 3.5.
std::vector<Hit> eighths(double onBeat, double offBeat, bool skipLast = false) {
    std::vector<Hit> hits;
    for (int i = 0; i < 8; ++i) {
        if (skipLast && i == 7) {
            continue;
        }
        hits.push_back({0.5 * i, i % 2 == 0 ? onBeat : offBeat});
    }
    return hits;
}

const std::map<std::string, BandStyle>& bandStyles() {
    using D = Degree;
    // Built once and never changed, so references into it stay valid and each style keeps one
    // address. renderBand relies on both.
    static const std::map<std::string, BandStyle> styles{
        {"intro", {{{0, 0.7}}, {}, {{3, 0.45}}, eighths(0.35, 0.22), {}, {{0, 4, D::Root, 0.7}}, 0.8, 0.0}},
        {"verse",
         {{{0, 1.0}, {2, 0.9}, {2.5, 0.5}},
          {{1, 0.7}, {3, 0.75}},
          {},
          eighths(0.45, 0.3),
          {},
          {{0, 1.5, D::Root, 0.9},
           {1.5, 0.5, D::Root, 0.6},
           {2, 1.5, D::Fifth, 0.85},
           {3.5, 0.5, D::Root, 0.6}},
          1.0,
          0.0}},
        {"full",
         {{{0, 1.0}, {1, 0.8}, {2, 0.95}, {3, 0.8}},
          {{1, 0.95}, {3, 1.0}},
          {},
          eighths(0.55, 0.35, true),
          {{3.5, 0.4}},
          {{0, 0.5, D::Root, 0.9},
           {0.5, 0.5, D::Root, 0.7},
           {1, 0.5, D::Octave, 0.85},
           {1.5, 0.5, D::Root, 0.7},
           {2, 0.5, D::Fifth, 0.9},
           {2.5, 0.5, D::Root, 0.7},
           {3, 0.5, D::Octave, 0.85},
           {3.5, 0.5, D::Fifth, 0.7}},
          0.85,
          1.0}},
        {"bridge",
         {{{0, 0.9}, {2.5, 0.6}},
          {},
          {{2, 0.6}},
          {{0, 0.3}, {1, 0.25}, {2, 0.3}, {3, 0.25}},
          {},
          {{0, 2.5, D::Root, 0.85}, {2.5, 1.5, D::Fifth, 0.75}},
          1.15,
          0.7}},
        {"outro", {{}, {}, {}, {}, {}, {}, 1.0, 0.0}},
        // Three-four: the bass on one, the beat answered on two and three.
        {"waltz",
         {{{0, 0.9}},
          {},
          {{2, 0.35}},
          {{1, 0.35}, {2, 0.3}},
          {},
          {{0, 1, D::Root, 0.9}, {1, 2, D::Fifth, 0.5}},
          1.0,
          0.0}},
        // Six-eight, counted in eighths: the bass on one and four, a light lilt in between.
        {"sixeight",
         {{{0, 0.8}},
          {},
          {{3, 0.4}},
          {{0, 0.3}, {1, 0.18}, {2, 0.2}, {3, 0.28}, {4, 0.18}, {5, 0.2}},
          {},
          {{0, 3, D::Root, 0.85}, {3, 3, D::Fifth, 0.6}},
          1.0,
          0.0}},
        {"sixeightfull",
         {{{0, 1.0}, {3, 0.7}},
          {{3, 0.7}},
          {},
          {{0, 0.4}, {1, 0.25}, {2, 0.28}, {3, 0.38}, {4, 0.25}, {5, 0.28}},
          {{5, 0.3}},
          {{0, 2, D::Root, 0.9}, {2, 1, D::Fifth, 0.6}, {3, 2, D::Octave, 0.8}, {5, 1, D::Fifth, 0.6}},
          0.9,
          0.5}},
        {"waltzfull",
         {{{0, 1.0}},
          {{1, 0.45}, {2, 0.55}},
          {},
          eighths(0.45, 0.28),
          {},
          {{0, 1, D::Root, 0.9}, {1, 1, D::Fifth, 0.6}, {2, 1, D::Octave, 0.6}},
          0.9,
          1.0}},
    };
    return styles;
}

const BandStyle& styleFor(const Score& score, double beat) {
    const auto& styles = bandStyles();
    const auto found = styles.find(score.styleAt(beat));
    // A style name that is not in the table plays as "verse" and yields the very same object, so
    // the two count as one style in address comparisons.
    return found == styles.end() ? styles.at("verse") : found->second;
}

// Places a chord tone into [low, low + 11].
int fold(int key, int low) {
    // With low 27 the allowed keys are 27 to 38: key 60 steps down to 48, then 36, and stops.
    while (key < low) {
        key += 12;
    }
    while (key > low + 11) {
        key -= 12;
    }
    return key;
}

Mono renderBassNote(double hz, double seconds) {
    // The extra 0.05 s holds the release, so the clip is longer than the requested note.
    Mono note(secondsToFrames(seconds + 0.05), 0.0f);
    Saw saw(hz, 0.0);
    // The cutoff follows the pitch at eight times the fundamental, 400 Hz for a 50 Hz note, and
    // stops rising at 700 Hz from 87.5 Hz up.
    Biquad tone = Biquad::lowpass(std::min(700.0, hz * 8.0), 0.8);
    double phase = 0;
    const double hold = seconds;
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        phase += kTwoPi * hz / kSampleRate;
        const double body = std::sin(phase) + 0.35 * tone.process(saw.next());
        // A 4 ms linear rise, then a decay from full level towards 0.6; about 0.75 is left after
        // 0.15 s.
        double envelope = std::min(1.0, t / 0.004) * (0.6 + 0.4 * std::exp(-t / 0.15));
        if (t > hold) {
            envelope *= std::max(0.0, 1.0 - (t - hold) / 0.05);
        }
        // The tanh comes before the envelope, so the amount of saturation does not fall as the
        // note decays.
        note[i] = static_cast<float>(std::tanh(1.3 * body) * envelope);
    }
    return note;
}

struct Mix {
    Stereo dry;
    Mono send;
    explicit Mix(std::size_t frames) : dry(frames), send(frames, 0.0f) {}
    void add(const Mono& clip, std::size_t at, double gain, double pan, double sendAmount) {
        mixInto(dry, clip, at, gain, pan);
        if (sendAmount > 0) {
            // The send is mono and ignores pan, but it follows gain, so a quieter hit also gets
            // less reverb. Whatever would run past the end of the send is dropped.
            for (std::size_t i = 0; i < clip.size() && at + i < send.size(); ++i) {
                send[at + i] += static_cast<float>(gain * sendAmount * clip[i]);
            }
        }
    }
};

void renderPad(const Score& score, Mix& mix) {
    // Repeated chords are merged so a held harmony does not re-attack at every bar.
    std::vector<ScoreChord> chords;
    for (const auto& chord : score.chords) {
        // Only chords that touch end to end merge: four beats at 0 and the same chord for four
        // beats at 4 become eight beats at 0. The style must match too, since the pad level is
        // read once, at the start of the merged chord.
        if (!chords.empty() && chords.back().rootKey == chord.rootKey &&
            chords.back().quality == chord.quality &&
            std::abs(chords.back().beat + chords.back().beats - chord.beat) < kEpsilon &&
            score.styleAt(chord.beat) == score.styleAt(chords.back().beat)) {
            chords.back().beats += chord.beats;
        } else {
            chords.push_back(chord);
        }
    }
    Rng rng(3101);
    const double attack = 0.15;
    const double release = 0.45;
    for (const auto& chord : chords) {
        const double start = score.timeOfBeat(chord.beat);
        const double length = chord.beats * score.secondsPerBeat();
        const double gain = 0.11 * styleFor(score, chord.beat).pad;
        for (std::size_t v = 0; v < chord.intervals.size(); ++v) {
            // Each tone is folded into keys 35 to 46 separately, which keeps the chord within one
            // octave whatever its inversion: root 40 plus 7 is 47 and lands on 35.
            const double hz = keyFrequency(fold(chord.rootKey + chord.intervals[v], 35));
            // The voice outlasts its chord by the release time, so it fades out underneath the
            // next chord.
            Mono voice(secondsToFrames(length + release), 0.0f);
            Saw a(hz * std::pow(2.0, 7.0 / 1200.0), rng.uniform());
            Saw b(hz * std::pow(2.0, -7.0 / 1200.0), rng.uniform());
            Svf filter;
            filter.set(1300.0, 0.7);
            for (std::size_t i = 0; i < voice.size(); ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                double envelope = std::min(1.0, t / attack);
                if (t > length) {
                    envelope *= std::max(0.0, 1.0 - (t - length) / release);
                }
                voice[i] = static_cast<float>(envelope * filter.low(0.5f * (a.next() + b.next())));
            }
            const double pan = v % 3 == 0 ? 0.0 : (v % 3 == 1 ? -0.4 : 0.4);
            // A negative start has no frame index, so that voice is left out. It has already drawn
            // its random numbers, so later voices sound the same either way.
            if (start >= 0) {
                mix.add(voice, secondsToFrames(start), gain, pan, 0.3);
            }
        }
    }
}

void renderBand(const Score& score, Mix& mix) {
    // Each drum is rendered once and the same clip is mixed in at every hit.
    const Mono kick = renderDrum(Drum::Kick);
    const Mono snare = renderDrum(Drum::Snare);
    const Mono sideStick = renderDrum(Drum::SideStick);
    const Mono closedHat = renderDrum(Drum::ClosedHat);
    const Mono openHat = renderDrum(Drum::OpenHat);
    const Mono crash = renderDrum(Drum::Crash);
    std::map<int, Mono> plucks;
    Rng humanize(3102);

    const auto frameOf = [&](double beat) { return secondsToFrames(score.timeOfBeat(beat)); };
    const auto audible = [&](double beat) {
        // Beats can map to times before the clip starts or after it ends; this check must come
        // before frameOf, whose result is an unsigned frame index.
        return score.timeOfBeat(beat) >= 0 && score.timeOfBeat(beat) < score.lengthSeconds;
    };
    // A fill in the beat before each later section leads the ear into it; the section opens on a crash.
    std::vector<double> sectionStarts;
    for (const auto& section : score.sections) {
        // A section that starts at beat 0 has nothing before it, so it gets neither a fill nor a
        // crash.
        if (section.beat > kEpsilon) {
            sectionStarts.push_back(section.beat);
        }
    }
    const auto inFill = [&](double beat) {
        // For a section at beat 16 the window runs from 15 up to, but not including, 16. The
        // epsilon keeps a rounded 15 inside and a rounded 16 outside.
        return std::any_of(sectionStarts.begin(), sectionStarts.end(),
                           [&](double s) { return beat >= s - 1 - kEpsilon && beat < s - kEpsilon; });
    };
    const double beatsPerMeasure = score.beatsPerMeasure;
    const double endBeat = score.lengthBeats();
    for (double measure = 0; measure < endBeat; measure += beatsPerMeasure) {
        // Plays one lane of the style in force at the start of the measure. Fillable lanes fall
        // silent during a fill, so they do not sound on top of its hits.
        const auto play = [&](const std::vector<Hit> BandStyle::*lane, const Mono& clip, double gain,
                              double pan, double send, bool fillable) {
            const auto& hits = styleFor(score, measure).*lane;
            for (const auto& hit : hits) {
                const double beat = measure + hit.beat;
                // Comparing lane addresses detects a style change inside the measure. If a new
                // style starts at beat 18 of a measure that began at 16, the old lane stops there
                // and the new one enters at 20.
                if (hit.beat >= beatsPerMeasure || !audible(beat) ||
                    &(styleFor(score, beat).*lane) != &hits) {
                    continue;
                }
                if (fillable && inFill(beat)) {
                    continue;
                }
                // Only the closed hat draws a random number, and only for hits that sound, so
                // adding or dropping one shifts the levels of all later hats.
                const double velocity =
                    hit.velocity * (lane == &BandStyle::closedHat ? humanize.range(0.85, 1.1) : 1.0);
                mix.add(clip, frameOf(beat), gain * velocity, pan, send);
            }
        };
        play(&BandStyle::kick, kick, 0.9, 0.0, 0.0, false);
        play(&BandStyle::snare, snare, 0.5, 0.05, 0.12, true);
        play(&BandStyle::sideStick, sideStick, 0.3, 0.1, 0.2, true);
        play(&BandStyle::closedHat, closedHat, 0.2, 0.3, 0.0, false);
        play(&BandStyle::openHat, openHat, 0.18, 0.3, 0.05, true);

        const BandStyle& style = styleFor(score, measure);
        for (const auto& step : style.bass) {
            const double beat = measure + step.beat;
            const ScoreChord* chord = score.chordAt(beat);
            if (step.beat >= beatsPerMeasure || !audible(beat) || !chord ||
                &styleFor(score, beat) != &style) {
                continue;
            }
            const int root = fold(chord->rootKey, 27);
            // The root lies in keys 27 to 38, so the fifth reaches at most 45 and the octave 50.
            const int key = step.degree == Degree::Root    ? root
                            : step.degree == Degree::Fifth ? root + 7
                                                           : root + 12;
            // A step is cut where its chord ends, so the bass never holds a root into the next
            // harmony: 1.5 beats from beat 2 become 1 if the chord ends at 3. The factor 0.92 then
            // leaves a small gap before the next note.
            const double last = std::min(beat + step.beats, chord->beat + chord->beats);
            mix.add(renderBassNote(keyFrequency(key), (last - beat) * score.secondsPerBeat() * 0.92),
                    frameOf(beat), 0.42 * step.velocity, 0.0, 0.0);
        }
        if (style.arp > 0) {
            for (int step = 0; step < 2 * score.beatsPerMeasure; ++step) {
                const double beat = measure + 0.5 * step;
                const ScoreChord* chord = score.chordAt(beat);
                // Unlike the bass, this tests the arpeggio level and not the style's address, so
                // the pattern carries on across a change between two styles that both have one.
                if (!audible(beat) || !chord || styleFor(score, beat).arp <= 0) {
                    continue;
                }
                std::vector<int> tones;
                const int root = fold(chord->rootKey, 45);
                for (int interval : chord->intervals) {
                    // The modulo brings wide intervals into the root's octave, 14 becoming 2. That
                    // can upset their order, hence the sort below.
                    tones.push_back(root + interval % 12);
                }
                std::sort(tones.begin(), tones.end());
                tones.push_back(root + 12);
                static constexpr int order[] = {0, 1, 2, 3, 2, 1, 2, 3};
                // A triad gives four tones with the octave on top, so the pattern climbs to the
                // octave and back. The clamp covers chords with fewer tones; the list is never
                // empty because the octave is always added.
                const int key = tones[std::min<std::size_t>(order[step % 8], tones.size() - 1)];
                auto& pluck = plucks[key];
                // An empty clip means the key was just inserted by the lookup, so each pitch is
                // synthesised once and then reused.
                if (pluck.empty()) {
                    pluck = renderPluck(keyFrequency(key), 0.6);
                }
                mix.add(pluck, frameOf(beat), 0.13 * styleFor(score, beat).arp * (step % 2 ? 0.8 : 1.0),
                        step % 2 ? 0.45 : -0.45, 0.35);
            }
        }
    }

    for (double s : sectionStarts) {
        const bool outro = score.styleAt(s) == "outro";
        for (int i = 0; i < 4; ++i) {
            // Four sixteenths lead in: before a section at 16 they fall on 15, 15.25, 15.5 and
            // 15.75, with levels growing from 0.55 to 1.0 of the base gain. During an intro the
            // side stick plays them in place of the snare.
            const double beat = s - 1 + 0.25 * i;
            if (audible(beat)) {
                const bool soft = score.styleAt(beat) == "intro";
                mix.add(soft ? sideStick : snare, frameOf(beat), (soft ? 0.3 : 0.45) * (0.55 + 0.15 * i),
                        0.05, 0.15);
            }
        }
        // The fill may be audible even when the section start itself lies past the end, so this is
        // tested separately.
        if (!audible(s)) {
            continue;
        }
        mix.add(crash, frameOf(s), outro ? 0.3 : 0.22, -0.25, 0.1);
        if (outro) {
            // The last chord: one hit and a held root while the pads ring out.
            mix.add(kick, frameOf(s), 0.9, 0.0, 0.0);
            if (const ScoreChord* chord = score.chordAt(s)) {
                // The "outro" style has no drum or bass steps, so this held root, which lasts to
                // the end of the song, does not collide with a pattern.
                mix.add(renderBassNote(keyFrequency(fold(chord->rootKey, 27)),
                                       score.lengthSeconds - score.timeOfBeat(s)),
                        frameOf(s), 0.42, 0.0, 0.0);
            }
        }
    }
    renderPad(score, mix);
}

void master(Stereo& song) {
    // Limiting takes a little loudness away; the second pass restores it.
    for (int pass = 0; pass < 2; ++pass) {
        // The gain is the distance to the target in decibels: a song measured at -20 is raised by
        // 4 dB. It has to be measured again in the second pass because the limiter has changed the
        // level.
        const auto gain = static_cast<float>(dbToGain(kSongLoudness - integratedLoudness(song)));
        for (std::size_t i = 0; i < song.frames(); ++i) {
            song.left[i] *= gain;
            song.right[i] *= gain;
        }
        limitPeaks(song, kSongCeiling);
    }
    // The fades come after the limiter and only scale samples down, so they cannot lift a peak
    // above the ceiling.
    const std::size_t fadeIn = std::min(song.frames(), secondsToFrames(0.005));
    for (std::size_t i = 0; i < fadeIn; ++i) {
        const auto g = static_cast<float>(i) / static_cast<float>(fadeIn);
        song.left[i] *= g;
        song.right[i] *= g;
    }
    fadeOutTail(song.left, 0.6);
    fadeOutTail(song.right, 0.6);
}

Stereo arrangeBand(const Score& score) {
    Mix mix(secondsToFrames(score.lengthSeconds));
    renderBand(score, mix);
    const Stereo wet = reverberate(mix.send, 0.84, 0.25);
    for (std::size_t i = 0; i < mix.dry.frames(); ++i) {
        // The wet signal has as many frames as the send, which was sized like the dry bus, so one
        // index serves all of them.
        mix.dry.left[i] += 0.35f * wet.left[i];
        mix.dry.right[i] += 0.35f * wet.right[i];
    }
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return; without it both channels would be copied.
    return std::move(mix.dry);
}

using Arranger = Stereo (*)(const Score&);

const std::map<std::string, Arranger>& arrangers() {
    // Both the published list of names and the lookup in renderSong read this table, so an
    // arranger added here is accepted and listed at once.
    static const std::map<std::string, Arranger> table{{"band", &arrangeBand}};
    return table;
}

} // namespace

std::vector<std::string> arrangementNames() {
    std::vector<std::string> names;
    for (const auto& [name, arranger] : arrangers()) {
        names.push_back(name);
    }
    return names;
}

Mono renderPluck(double hz, double seconds) {
    Mono clip(secondsToFrames(seconds), 0.0f);
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double w = kTwoPi * hz * t;
        // The second and third harmonics fade faster than the fundamental, so the pluck starts
        // bright and ends close to a pure sine.
        const double tone = std::sin(w) + 0.3 * std::sin(2 * w) * std::exp(-t / 0.08) +
                            0.12 * std::sin(3 * w) * std::exp(-t / 0.05);
        clip[i] = static_cast<float>(tone * attackDecay(t, 0.002, 0.2));
    }
    fadeOutTail(clip, 0.1);
    return clip;
}

Stereo renderSong(const Score& score) {
    const auto found = arrangers().find(score.arrangement);
    if (found == arrangers().end()) {
        throw ScoreError(score.name + ": unknown arrangement \"" + score.arrangement + "\"");
    }
    Stereo song = found->second(score);
    master(song);
    return song;
}

} // namespace Corvane::Velomir::Tools

/*
 * Integrates a flight route step by step over the terrain and turns the result into an animation
 * clip. Each quarter-second step takes a turn rate, advances the heading and horizontal position,
 * then moves the height towards a target found by scanning the ground ahead. A second pass writes
 * position and rotation keys from the arrays filled by the first, so the entries must stay matched
 * by index. The sampled points are also returned for scenery placement.
 */
#include "content/FlightPaths.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationClip.h"

namespace Corvane::Velomir::Content {

using namespace Platform;

FlightPath BuildFlightPath(const FlightPathSpec& spec, const TerrainShape& ground) {
    constexpr float kStep = 0.25f;
    // One extra sample puts a key at both ends: 150 s gives 600 steps and 601 keys.
    const int samples = static_cast<int>(std::ceil(spec.seconds / kStep)) + 1;
    const float phase = static_cast<float>(spec.seed % 97) * 0.37f;

    FlightPath path;
    path.points.reserve(static_cast<std::size_t>(samples));
    std::vector<float> headings, pitches, turnRates;
    glm::vec3 p = spec.start;
    float heading = spec.startHeading;
    // Slowly varying turn rate: long sweeping curves with the odd tighter bend.
    auto turnRate = [&](float t, const glm::vec3& at, float h) {
        // A supplied turnAt bypasses turnScale and the seeded phase, but the pull towards home
        // below still applies.
        float rate = spec.turnAt ? spec.turnAt(t)
                                 : spec.turnScale * (0.11f * std::sin(t * 0.045f + phase) +
                                                     0.07f * std::sin(t * 0.13f + 2.0f * phase) +
                                                     0.04f * std::sin(t * 0.31f + 0.5f));
        if (spec.roam > 0.0f) {
            glm::vec2 away(at.x - spec.home.x, at.z - spec.home.y);
            float distance = glm::length(away);
            if (distance > spec.roam) {
                // The signed angle from the heading to the way home, eased in over a few hundred metres.
                float homeHeading = std::atan2(-away.x, -away.y);
                // Wrapped to the range -pi to pi so the route turns the short way: 3.0 to -3.0 rad
                // gives about 0.28, not -6.
                float error = std::remainder(homeHeading - h, 2.0f * 3.14159265f);
                // At 200 m past roam, pull is 0.5: half the route's own rate plus at most 0.08
                // rad/s homeward.
                float pull = std::min(1.0f, (distance - spec.roam) / 400.0f);
                rate = rate * (1.0f - pull) + std::clamp(error, -1.0f, 1.0f) * 0.16f * pull;
            }
        }
        return rate;
    };
    // Smoothed altitude: the ground ahead, not just below, so the path climbs before a hill.
    auto targetHeight = [&](const glm::vec3& at, float h) {
        float highest = -1e9f;
        // With a spread, five rays are scanned from -lookSpread to +lookSpread; otherwise just
        // one, straight ahead.
        const int fans = spec.lookSpread > 0.0f ? 2 : 0;
        for (int fan = -fans; fan <= fans; ++fan) {
            float look =
                h + spec.lookSpread * static_cast<float>(fan) / static_cast<float>(std::max(fans, 1));
            glm::vec3 dir(std::sin(look), 0.0f, std::cos(look));
            for (float ahead = 0.0f; ahead <= spec.lookAhead; ahead += 50.0f) {
                glm::vec3 q = at + dir * ahead;
                float clearance = spec.extraClearance ? spec.extraClearance(q.x, q.z) : 0.0f;
                highest = std::max(highest, std::max(ground.height(q.x, q.z), ground.waterLevel) + clearance);
            }
        }
        return highest + spec.clearance + 12.0f * std::sin(at.x * 0.004f + at.z * 0.003f);
    };
    // The height given in spec.start is replaced, so the route begins at its target height without
    // a climb.
    p.y = targetHeight(p, heading);
    for (int i = 0; i < samples; ++i) {
        float t = static_cast<float>(i) * kStep;
        path.points.push_back(p);
        float rate = turnRate(t, p, heading);
        headings.push_back(heading);
        turnRates.push_back(rate);
        heading += rate * kStep;
        glm::vec3 next = p + glm::vec3(std::sin(heading), 0.0f, std::cos(heading)) * (spec.speed * kStep);
        float wanted = targetHeight(next, heading) + (spec.liftAt ? spec.liftAt(t) : 0.0f);
        // Climb and descend gently.
        float maxChange = spec.speed * kStep * spec.maxClimb;
        // At 55 m/s and maxClimb 0.2, a step covers 13.75 m and changes height by at most 2.75 m,
        // lift included.
        next.y = p.y + std::clamp(wanted - p.y, -maxChange, maxChange);
        pitches.push_back(std::atan2(next.y - p.y, spec.speed * kStep));
        p = next;
    }

    path.clip = AnimationClip::create(spec.name);
    path.clip->setWrapMode(WrapMode::ClampForever);
    TransformTrack& track = path.clip->track();
    track.interpolation(PositionInterpolation::CatmullRom);
    for (int i = 0; i < samples; ++i) {
        float t = static_cast<float>(i) * kStep;
        // Bank into the turn, nose along the climb.
        float bank = std::clamp(-turnRates[i] * 160.0f, -30.0f, 30.0f);
        // Headings accumulate without wrapping, so neighbouring keys never jump by 360 degrees.
        // Bank reaches its 30 degree limit at 0.1875 rad/s.
        glm::vec3 euler(-glm::degrees(pitches[i]), glm::degrees(headings[i]), bank);
        track.position(t, path.points[static_cast<std::size_t>(i)]);
        track.euler(t, euler);
    }
    return path;
}

} // namespace Corvane::Velomir::Content

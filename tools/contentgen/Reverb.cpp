/*
 * Turns a mono signal into a stereo reverb tail of the same length, so ringing past the last input
 * sample is cut. Each output channel builds its own filters, starts them silent and runs parallel
 * combs into series all-passes. The two channels only share the input, which they read and never
 * write, and that is what lets them run at the same time.
 */
#include "contentgen/Reverb.h"

#include <array>
#include <thread>

namespace Corvane::Velomir::Tools {

namespace {

class Comb {
public:
    Comb(std::size_t delay, double feedback, double damping)
        : m_buffer(delay, 0.0f), m_feedback(feedback), m_damping(damping) {}
    float process(float x) {
        // The slot is read before it is overwritten, so the output is what was stored exactly one
        // buffer length ago. The delay must be at least 1.
        const float out = m_buffer[m_at];
        // This one-pole low-pass sits inside the feedback loop, so each trip round the buffer
        // loses more treble.
        m_store = static_cast<float>(out * (1.0 - m_damping) + m_store * m_damping);
        m_buffer[m_at] = static_cast<float>(x + m_store * m_feedback);
        m_at = (m_at + 1) % m_buffer.size();
        return out;
    }

private:
    std::vector<float> m_buffer;
    double m_feedback;
    double m_damping;
    float m_store = 0;
    std::size_t m_at = 0;
};

class AllPass {
public:
    explicit AllPass(std::size_t delay) : m_buffer(delay, 0.0f) {}
    float process(float x) {
        const float delayed = m_buffer[m_at];
        m_buffer[m_at] = x + delayed * 0.5f;
        m_at = (m_at + 1) % m_buffer.size();
        return delayed - x;
    }

private:
    std::vector<float> m_buffer;
    std::size_t m_at = 0;
};

void channel(const Mono& send, std::vector<float>& out, std::size_t spread, double roomSize, double damping) {
    static constexpr std::array<std::size_t, 6> combDelays{1116, 1188, 1277, 1356, 1422, 1557};
    static constexpr std::array<std::size_t, 2> allPassDelays{556, 441};
    std::vector<Comb> combs;
    for (auto d : combDelays) {
        // The spread lengthens every delay: with 23, 1116 becomes 1139, which makes the right
        // channel differ from the left.
        combs.emplace_back(d + spread, roomSize, damping);
    }
    std::vector<AllPass> allPasses;
    for (auto d : allPassDelays) {
        allPasses.emplace_back(d + spread);
    }
    for (std::size_t i = 0; i < send.size(); ++i) {
        float sum = 0;
        for (auto& comb : combs) {
            sum += comb.process(send[i]);
        }
        for (auto& allPass : allPasses) {
            sum = allPass.process(sum);
        }
        out[i] = sum / static_cast<float>(combs.size());
    }
}

} // namespace

Stereo reverberate(const Mono& send, double roomSize, double damping) {
    Stereo wet(send.size());
    // The channels are independent; the right one runs beside the left on its own thread.
    std::thread right([&] { channel(send, wet.right, 23, roomSize, damping); });
    channel(send, wet.left, 0, roomSize, damping);
    right.join();
    return wet;
}

} // namespace Corvane::Velomir::Tools

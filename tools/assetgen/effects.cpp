/*
 * Processes whole stereo buses after the sounds have been mixed: echo, reverb, ducking, high-pass
 * filtering and peak limiting, plus a peak measurement. The functions share no state; filters and
 * delay lines start silent on each call, so a bus has to be passed whole, not in blocks. The
 * reverb reads one bus and adds to another, while the other effects change their bus in place.
 * Since they alter levels, limitPeaks holds its ceiling only for what is in the bus when it runs.
 */
#include "effects.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// A feedback delay with a low-pass in its loop, so repeats grow duller as they fade. The old
// sample is read before its slot is overwritten, which makes the delay exactly the buffer length;
// that length must be at least 1.
class Comb {
public:
    explicit Comb(size_t length) : buffer_(length, 0.0f) {}
    float process(float in, float feedback, float damp) {
        const float out = buffer_[index_];
        store_ = out * (1.0f - damp) + store_ * damp;
        buffer_[index_] = in + store_ * feedback;
        if (++index_ == buffer_.size()) index_ = 0;
        return out;
    }

private:
    std::vector<float> buffer_;
    size_t index_ = 0;
    float store_ = 0;
};

// Spreads an impulse into a dense series without a long tail. An input of 1 gives -1 at once, then
// 1, 0.5, 0.25 at multiples of the buffer length, which must be at least 1.
class AllPass {
public:
    explicit AllPass(size_t length) : buffer_(length, 0.0f) {}
    float process(float in) {
        const float buffered = buffer_[index_];
        const float out = buffered - in;
        buffer_[index_] = in + buffered * 0.5f;
        if (++index_ == buffer_.size()) index_ = 0;
        return out;
    }

private:
    std::vector<float> buffer_;
    size_t index_ = 0;
};

}  // namespace

void addPingPongDelay(StereoBuffer& bus, float seconds, float feedback, float wet, float dampHz) {
    // At least one frame, because the lines are indexed before the wrap test.
    const size_t length = std::max<size_t>(1, frameAt(seconds));
    std::vector<float> lineL(length, 0.0f), lineR(length, 0.0f);
    // Coefficient of a one-pole low-pass: a lower dampHz brings it nearer 1 and darkens each
    // repeat.
    const float damp = std::exp(-2.0f * 3.14159265f * dampHz / kSampleRate);
    float lowL = 0, lowR = 0;
    size_t index = 0;
    for (size_t n = 0; n < bus.frames(); ++n) {
        const float outL = lineL[index];
        const float outR = lineR[index];
        // Mono input enters on the left; each side feeds the other.
        const float in = 0.5f * (bus.left[n] + bus.right[n]);
        // The crossing happens here: the left line is fed from the right output and the reverse. A
        // click is heard left after one delay, right after two at feedback times the level, and
        // left again after three at feedback squared. Feedback must stay below 1 for the echoes to
        // die away.
        lowL = outR * (1.0f - damp) + lowL * damp;
        lowR = outL * (1.0f - damp) + lowR * damp;
        lineL[index] = in + lowL * feedback;
        lineR[index] = lowR * feedback;
        if (++index == length) index = 0;
        // Added after the input was read, so echoes recirculate only through the lines.
        bus.left[n] += outL * wet;
        bus.right[n] += outR * wet;
    }
}

// Only the wet signal is added, and out needs at least as many frames as send. The tail stops with
// the last frame of send, so silence must be left there for it to ring out.
void addReverb(const StereoBuffer& send, StereoBuffer& out, float roomSize, float damping, float wet) {
    // Mutually prime delay lengths (at 44.1 kHz); the right side is offset for width.
    const size_t combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const size_t allPassLengths[4] = {556, 441, 341, 225};
    constexpr size_t kSpread = 23;
    std::vector<Comb> combsL, combsR;
    std::vector<AllPass> passL, passR;
    for (size_t len : combLengths) {
        combsL.emplace_back(len);
        combsR.emplace_back(len + kSpread);
    }
    for (size_t len : allPassLengths) {
        passL.emplace_back(len);
        passR.emplace_back(len + kSpread);
    }
    // A roomSize of 0 to 1 maps to 0.7 to 0.98, below 1 so that the combs decay.
    const float feedback = 0.7f + 0.28f * roomSize;
    const float gainIn = 0.015f;
    for (size_t n = 0; n < send.frames(); ++n) {
        const float in = (send.left[n] + send.right[n]) * gainIn;
        float l = 0, r = 0;
        // The combs run in parallel and are summed, which is why the input gain is so small; the
        // all-passes then run in series on that sum.
        for (int c = 0; c < 8; ++c) {
            l += combsL[c].process(in, feedback, damping);
            r += combsR[c].process(in, feedback, damping);
        }
        for (int a = 0; a < 4; ++a) {
            l = passL[a].process(l);
            r = passR[a].process(r);
        }
        out.left[n] += l * wet;
        out.right[n] += r * wet;
    }
}

void duckUnderKicks(StereoBuffer& bus, const std::vector<double>& kickTimes, float depth, float recovery) {
    std::vector<double> kicks = kickTimes;
    // The loop below walks kicks and frames forward together, so the times must ascend; the
    // caller's list stays untouched.
    std::sort(kicks.begin(), kicks.end());
    size_t next = 0;
    // So far in the past that the dip is zero and the gain 1 until the first kick.
    double lastKick = -1e9;
    for (size_t n = 0; n < bus.frames(); ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        while (next < kicks.size() && kicks[next] <= t) lastKick = kicks[next++];
        const float since = static_cast<float>(t - lastKick);
        // A 4 ms fall, then an exponential return.
        const float dip = since < 0.004f ? since / 0.004f : std::exp(-(since - 0.004f) / recovery);
        // With depth 0.6 and recovery 0.1 s, the gain reaches 0.4 after 4 ms and is back to about
        // 0.78 at 104 ms.
        const float gain = 1.0f - depth * dip;
        bus.left[n] *= gain;
        bus.right[n] *= gain;
    }
}

void highPass(StereoBuffer& bus, float cutoffHz) {
    // Each channel needs its own pair, because a filter carries its past samples. Two stages in
    // series give a steeper cut than one.
    Svf l1, l2, r1, r2;
    l1.tune(cutoffHz, 0.0f);
    l2.tune(cutoffHz, 0.0f);
    r1.tune(cutoffHz, 0.0f);
    r2.tune(cutoffHz, 0.0f);
    for (size_t n = 0; n < bus.frames(); ++n) {
        bus.left[n] = l2.process(l1.process(bus.left[n]).high).high;
        bus.right[n] = r2.process(r1.process(bus.right[n]).high).high;
    }
}

// Works in three passes: the gain each frame needs, the lowest need ahead, then a smoothed gain.
// Both channels share one gain, so the stereo image does not shift. The ceiling must be positive.
void limitPeaks(StereoBuffer& bus, float ceiling) {
    const size_t frames = bus.frames();
    const size_t ramp = frameAt(0.003);  // look-ahead and attack ramp
    std::vector<float> need(frames);
    for (size_t n = 0; n < frames; ++n) {
        const float peak = std::max(std::fabs(bus.left[n]), std::fabs(bus.right[n]));
        // A peak of 1.2 under a ceiling of 0.9 needs a gain of 0.75.
        need[n] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // Sliding minimum over the next 2·ramp samples (monotonic queue).
    std::vector<float> lowest(frames);
    std::deque<size_t> window;
    const size_t span = 2 * ramp;
    // Runs backwards so that the frames ahead are already queued. Indices fall and needs rise from
    // front to back, so the front is the minimum of frames i to i + span.
    for (size_t i = frames + span; i-- > 0;) {
        if (i < frames) {
            while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
            window.push_back(i);
        }
        while (!window.empty() && window.front() > i + span) window.pop_front();
        if (i < frames) lowest[i] = window.empty() ? 1.0f : need[window.front()];
    }
    // A moving average over the last `ramp` minima turns steps into ramps that still reach
    // each peak's gain by the time the peak plays; then a slow release.
    const float release = 1.0f - std::exp(-1.0f / (0.08f * kSampleRate));
    // Double, because values are added and removed across the whole bus and float rounding would
    // build up.
    double sum = 0;
    float gain = 1.0f;
    for (size_t n = 0; n < frames; ++n) {
        sum += lowest[n];
        if (n >= ramp) sum -= lowest[n - ramp];
        const size_t count = std::min(n + 1, ramp);
        // Each minimum averaged here looked far enough ahead to include frame n, so the average
        // cannot exceed what n needs, apart from rounding.
        const float smooth = static_cast<float>(sum / static_cast<double>(count));
        // Drops to the smoothed gain at once, but climbs back towards 1 with an 80 ms time
        // constant and never above it.
        gain = std::min(smooth, gain + (1.0f - gain) * release);
        bus.left[n] *= gain;
        bus.right[n] *= gain;
    }
    // The moving average is exact only up to rounding: clamp what is left.
    for (size_t n = 0; n < frames; ++n) {
        bus.left[n] = std::clamp(bus.left[n], -ceiling, ceiling);
        bus.right[n] = std::clamp(bus.right[n], -ceiling, ceiling);
    }
}

// Largest absolute sample of either channel; an empty bus gives 0, so check before dividing by it.
float peakOf(const StereoBuffer& bus) {
    float peak = 0;
    for (size_t n = 0; n < bus.frames(); ++n) {
        peak = std::max({peak, std::fabs(bus.left[n]), std::fabs(bus.right[n])});
    }
    return peak;
}

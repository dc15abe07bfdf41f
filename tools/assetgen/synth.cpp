/*
 * Turns one note into sound by running oscillators, an optional soft clip and a low-pass filter,
 * then adding the result to a shared stereo buffer. The voice routine draws on the small pieces
 * defined before it: pitch conversion, a breakpoint curve for filter brightness, filter
 * coefficients and a per-sample envelope. Two envelopes run side by side, one for loudness and one
 * for cutoff. Pitch and cutoff are refreshed once per control block, while oscillators, envelopes
 * and filters advance on every sample.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

#include "random_source.h"

namespace {
constexpr float kPi = 3.14159265f;
// Filters and vibrato are retuned every this many samples.
constexpr int kControlBlock = 16;
}  // namespace

// Twelve steps double the frequency: 69 gives 440 Hz and 81 gives 880 Hz. Fractional pitches work
// too.
float noteFrequency(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }

// Holds the first value before the first point and the last value after the last, and interpolates
// linearly between: points (28, 0.6) and (35.5, 0.8) give 0.7 at 31.75. Points must be in
// ascending time. Two at the same time make a step and cannot divide by zero, because that pair is
// never selected.
float Automation::at(double seconds) const {
    if (points_.empty()) return 1.0f;
    if (seconds <= points_.front().first) return points_.front().second;
    for (size_t i = 1; i < points_.size(); ++i) {
        if (seconds < points_[i].first) {
            const auto& [t0, v0] = points_[i - 1];
            const auto& [t1, v1] = points_[i];
            const double k = (seconds - t0) / (t1 - t0);
            return static_cast<float>(v0 + (v1 - v0) * k);
        }
    }
    return points_.back().second;
}

void Svf::tune(float cutoffHz, float resonance) {
    // The upper limit keeps the tangent below away from its pole at half the sample rate.
    const float fc = std::clamp(cutoffHz, 20.0f, kSampleRate * 0.45f);
    const float g = std::tan(kPi * fc / kSampleRate);
    // This is damping, so it falls as resonance rises: 2.0 at resonance 0, 0.1 at resonance 1. It
    // never reaches zero.
    k_ = 2.0f - 1.9f * std::clamp(resonance, 0.0f, 1.0f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// Each multiplier shrinks a distance by a factor of e over its decay or release time. The 1e-4
// floor avoids dividing by zero.
Envelope::Envelope(const EnvelopeShape& shape, float noteSeconds)
    : shape_(shape),
      noteOff_(static_cast<long>(noteSeconds * kSampleRate)),
      decayMul_(std::exp(-1.0f / (std::max(shape.decay, 1e-4f) * kSampleRate))),
      releaseMul_(std::exp(-1.0f / (std::max(shape.release, 1e-4f) * kSampleRate))) {}

float Envelope::next() {
    const long attack = static_cast<long>(shape_.attack * kSampleRate);
    // Tested before the attack, so a note shorter than its attack releases from the level it had
    // reached, without a jump.
    if (n_ >= noteOff_) {
        level_ *= releaseMul_;
    } else if (n_ < attack) {
        // Counting from n_ + 1 lands exactly on 1 at the last attack sample: four samples give
        // 0.25, 0.5, 0.75, 1.
        level_ = static_cast<float>(n_ + 1) / static_cast<float>(attack);
    } else {
        level_ = shape_.sustain + (level_ - shape_.sustain) * decayMul_;
    }
    ++n_;
    return level_;
}

float Envelope::tailSeconds(const EnvelopeShape& shape, float noteSeconds) {
    // Six time constants: the release has fallen by 52 dB.
    return noteSeconds + 6.0f * shape.release;
}

// Mixes into the bus rather than overwriting it, so voices can overlap. The seed sets only the
// oscillators' starting phases. A voice running past the end of the bus is cut there.
void renderVoice(StereoBuffer& bus, const NoteEvent& note, const Patch& patch, const Automation& brightness,
                 uint32_t seed) {
    RandomSource rng(seed);
    const size_t first = frameAt(note.start);
    const size_t last = std::min(bus.frames(), frameAt(note.start + Envelope::tailSeconds(patch.ampEnv, static_cast<float>(note.length))));
    if (first >= last) return;

    // The upper bound matches the fixed arrays below; the lower one keeps sawNorm finite.
    const int saws = std::clamp(patch.saws, 1, 8);
    float phase[8];
    float detune[8];
    float side[8];  // -1 left .. 1 right
    for (int i = 0; i < saws; ++i) {
        phase[i] = rng.uniform();
        // Spreads the saws evenly from -0.5 to 0.5, so detuneCents is the full width: three saws
        // at 20 cents sit at -10, 0 and +10.
        const float spread = saws == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(saws - 1) - 0.5f;
        detune[i] = std::exp2(spread * patch.detuneCents / 1200.0f);
        side[i] = saws == 1 ? 0.0f : ((i % 2) ? 1.0f : -1.0f) * patch.stereoSpread;
    }
    float squarePhase = rng.uniform();
    float subPhase = 0;
    const float baseFreq = noteFrequency(note.pitch);
    // Equal-power pan of the whole voice.
    const float panAngle = (std::clamp(note.pan, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
    // The 1.4142 factor makes a centred note pass at gain 1 on both sides, since cos(45°) is about
    // 0.7071.
    const float panL = std::cos(panAngle) * 1.4142f;
    const float panR = std::sin(panAngle) * 1.4142f;

    Envelope amp(patch.ampEnv, static_cast<float>(note.length));
    Envelope filt(patch.filterEnv, static_cast<float>(note.length));
    Svf fl1, fl2, fr1, fr2;
    // With keyTrack 0 the cutoff ignores pitch; with 1 it moves in proportion to the note's
    // frequency, relative to middle C.
    const float keyFactor = std::pow(baseFreq / 261.63f, patch.keyTrack);
    const float sawNorm = 1.0f / std::sqrt(static_cast<float>(saws));
    // Without stereo spread both sides are the same signal: filter it once.
    const bool mono = patch.stereoSpread == 0;
    const float level = patch.gain * note.velocity;
    float inc[8];
    float freq = baseFreq;
    float squareInc = 0;
    float envNow = 0;

    for (size_t n = first; n < last; ++n) {
        const size_t k = n - first;
        // True at k = 0, so the increments and filters are set before their first use.
        if (k % kControlBlock == 0) {
            const double t = static_cast<double>(k) / kSampleRate;
            float vib = 0;
            if (patch.vibratoDepth > 0) {
                // Vibrato is absent until vibratoDelay and reaches full depth at twice that time.
                const float fadeIn = std::clamp(static_cast<float>(t) / std::max(patch.vibratoDelay, 1e-3f) - 1.0f, 0.0f, 1.0f);
                vib = patch.vibratoDepth * fadeIn * std::sin(2 * kPi * patch.vibratoRate * static_cast<float>(t));
            }
            freq = baseFreq * std::exp2(vib / 12.0f);
            for (int i = 0; i < saws; ++i) inc[i] = freq * detune[i] / kSampleRate;
            squareInc = freq / kSampleRate;
            // Brightness is read at track time, not note time, so a held note follows the sweep.
            // envNow is the filter envelope from the preceding sample.
            const float cutoff = patch.cutoff * keyFactor * brightness.at(note.start + t) *
                                 (1.0f + patch.filterEnvAmount * envNow);
            fl1.tune(cutoff, patch.resonance);
            fr1.tune(cutoff, patch.resonance);
            if (patch.steep) {
                fl2.tune(cutoff, patch.resonance * 0.5f);
                fr2.tune(cutoff, patch.resonance * 0.5f);
            }
        }
        envNow = filt.next();
        const float a = amp.next();

        float left = 0;
        float right = 0;
        for (int i = 0; i < saws; ++i) {
            phase[i] += inc[i];
            if (phase[i] >= 1.0f) phase[i] -= 1.0f;
            const float s = (2.0f * phase[i] - 1.0f - polyBlep(phase[i], inc[i])) * sawNorm;
            left += s * (1.0f - side[i]);
            right += s * (1.0f + side[i]);
        }
        if (mono) right = left;
        float mono = 0;
        if (patch.squareMix > 0) {
            squarePhase += squareInc;
            if (squarePhase >= 1.0f) squarePhase -= 1.0f;
            float half = squarePhase + 0.5f;
            if (half >= 1.0f) half -= 1.0f;
            // A square jumps twice per cycle, up at phase 0 and down at 0.5. The
            // half-cycle-shifted phase places the second correction on the falling edge, hence its
            // opposite sign.
            const float sq = (squarePhase < 0.5f ? 1.0f : -1.0f) + polyBlep(squarePhase, squareInc) - polyBlep(half, squareInc);
            mono += patch.squareMix * sq;
        }
        if (patch.subMix > 0) {
            // Half the increment puts the sine an octave below the note.
            subPhase += squareInc * 0.5f;
            if (subPhase >= 1.0f) subPhase -= 1.0f;
            mono += patch.subMix * std::sin(2 * kPi * subPhase);
        }
        left += mono;
        right += mono;
        // Clipping comes before the low-pass, so the filter also softens the harmonics it adds.
        if (patch.drive > 0) {
            const float d = 1.0f + patch.drive;
            left = softClip(left * d) / d * 1.5f;
            right = softClip(right * d) / d * 1.5f;
        }
        float outL = fl1.process(left).low;
        if (patch.steep) outL = fl2.process(outL).low;
        float outR = outL;
        if (!mono) {
            outR = fr1.process(right).low;
            if (patch.steep) outR = fr2.process(outR).low;
        }
        bus.left[n] += outL * a * level * panL;
        bus.right[n] += outR * a * level * panR;
    }
}

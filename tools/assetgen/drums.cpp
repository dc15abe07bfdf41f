/*
 * Synthesises percussion and noise effects sample by sample and mixes them into a stereo bus.
 * renderDrum picks a generator for the hit, which turns the start time into a frame range through
 * spanOf and then runs phase counters, filters and envelopes across it. Oscillator, filter and
 * envelope state is local to one call, and samples are added rather than assigned, so hits can
 * overlap on the bus. Sounds of fixed span multiply by tailFade at the end, while the riser and
 * swell take their span from the hit's length and stop at their loudest.
 */
#include "drums.h"

#include <algorithm>
#include <cmath>

#include "random_source.h"

namespace {
constexpr float kPi = 3.14159265f;

// Half-open range of bus frames: first is played, last is not.
struct Span {
    size_t first, last;
};

// Clips the end to the bus, so the loops can index it without a check per sample. A hit starting
// beyond the end gets last raised to first, an empty range, which also keeps last - first from
// wrapping around as an unsigned value.
Span spanOf(const StereoBuffer& bus, double start, double seconds) {
    const size_t first = frameAt(start);
    const size_t last = std::min(bus.frames(), frameAt(start + seconds));
    return {first, std::max(first, last)};
}

// 1, falling to 0 over the last 20 ms of a sound's span, so no sound ends with a click.
float tailFade(const Span& s, size_t n) {
    // At 44.1 kHz this is 882 frames: with 441 left the factor is 0.5. Because last is already
    // clipped, a sound cut short by the end of the bus fades there too.
    constexpr size_t kFade = kSampleRate / 50;
    const size_t left = s.last - n;
    return left < kFade ? static_cast<float>(left) / kFade : 1.0f;
}

// An exponential fall exp(-t / seconds) stepped by one multiply per sample.
struct Decay {
    float value;
    float factor;
    // The time constant must be above zero. After that many seconds the value has fallen to about
    // 37 % of its start.
    Decay(float start, float seconds) : value(start), factor(std::exp(-1.0f / (seconds * kSampleRate))) {}
    // Returns the value before stepping it, so the first sample gets the full start level. Call it
    // exactly once per frame, or the fall runs at the wrong speed.
    float next() {
        const float v = value;
        value *= factor;
        return v;
    }
};

void pan(float pos, float& l, float& r) {
    const float a = (std::clamp(pos, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
    l = std::cos(a) * 1.4142f;
    r = std::sin(a) * 1.4142f;
}

void kick(StereoBuffer& bus, const DrumHit& h) {
    const Span s = spanOf(bus, h.time, 1.0);
    // Two pitch falls of different speed are added to the base frequency. With tune 1 the pitch
    // starts at 46 + 120 + 40 = 206 Hz and settles towards 46 Hz; tune scales only the 46.
    Decay fast(120.0f, 0.03f), slow(40.0f, 0.2f), body(1.0f, h.length > 0 ? h.length : 0.25f), click(0.3f, 0.0025f);
    float phase = 0, clickPhase = 0;
    for (size_t n = s.first; n < s.last; ++n) {
        const float t = static_cast<float>(n - s.first) / kSampleRate;
        phase += (46.0f * h.tune + fast.next() + slow.next()) / kSampleRate;
        if (phase >= 1.0f) phase -= 1.0f;
        clickPhase += 1800.0f / kSampleRate;
        if (clickPhase >= 1.0f) clickPhase -= 1.0f;
        // The body ramps in over the first 1/1500 s to avoid a step, while the 1800 Hz click keeps
        // its immediate start to mark the attack.
        const float v = std::sin(2 * kPi * phase) * body.next() * std::min(1.0f, t * 1500.0f) +
                        std::sin(2 * kPi * clickPhase) * click.next();
        const float out = softClip(1.6f * v) * 0.72f * h.velocity;
        const float fade = tailFade(s, n);
        bus.left[n] += out * fade;
        bus.right[n] += out * fade;
    }
}

void snare(StereoBuffer& bus, const DrumHit& h, RandomSource& rng) {
    const Span s = spanOf(bus, h.time, 0.6);
    Svf band;
    band.tune(2200.0f * h.tune, 0.3f);
    Svf high;
    high.tune(900.0f * h.tune, 0.1f);
    float l, r;
    pan(h.pan, l, r);
    float phase = 0;
    // The tone dies first, then the band-passed rattle, and the high-passed sizzle lasts longest,
    // so the snare moves from pitch to noise.
    Decay sweep(60.0f, 0.02f), tone(0.5f, 0.045f), rattle(1.0f, 0.09f), sizzle(0.35f, 0.14f);
    for (size_t n = s.first; n < s.last; ++n) {
        phase += (175.0f + sweep.next()) * h.tune / kSampleRate;
        if (phase >= 1.0f) phase -= 1.0f;
        // One noise value feeds both filters, so the rattle and the sizzle are two parts of the
        // same noise.
        const float noise = rng.bipolar();
        const float v = (std::sin(2 * kPi * phase) * tone.next() + band.process(noise).band * rattle.next() +
                         high.process(noise).high * sizzle.next()) * 0.55f * h.velocity;
        const float fade = tailFade(s, n);
        bus.left[n] += v * l * fade;
        bus.right[n] += v * r * fade;
    }
}

void clap(StereoBuffer& bus, const DrumHit& h, RandomSource& rng) {
    const Span s = spanOf(bus, h.time, 0.5);
    // Each side has its own filter, centre and noise draws, which makes the clap wide; the hit's
    // pan is not used here.
    Svf bandL, bandR;
    bandL.tune(1300.0f, 0.35f);
    bandR.tune(1350.0f, 0.35f);
    // Three hands in quick succession, then the room.
    const size_t second = frameAt(0.011), third = frameAt(0.022);
    Decay burst(1.0f, 0.007f), room(0.7f, 0.11f);
    for (size_t n = s.first; n < s.last; ++n) {
        const size_t k = n - s.first;
        // Restarts the burst at full level. By then it has fallen to about exp(-11/7) = 0.21, so
        // the three claps stay distinct.
        if (k == second || k == third) burst.value = 1.0f;
        // The room envelope is stepped only from the third burst on, so its decay starts there at
        // 0.7. Taking the larger of the two lets it take over smoothly once the burst drops below
        // it.
        const float env = k >= third ? std::max(burst.next(), room.next()) : burst.next();
        const float v = env * 1.1f * h.velocity;
        const float fade = tailFade(s, n);
        bus.left[n] += bandL.process(rng.bipolar()).band * v * fade;
        bus.right[n] += bandR.process(rng.bipolar()).band * v * fade;
    }
}

void hat(StereoBuffer& bus, const DrumHit& h, float decay, float seconds) {
    const Span s = spanOf(bus, h.time, seconds);
    // Six detuned square waves at inharmonic ratios give the metallic colour of a cymbal.
    const float ratios[6] = {1.0f, 1.342f, 1.2312f, 1.6532f, 1.9523f, 2.1523f};
    // Staggered starting phases keep the six squares from all switching together on the first
    // samples.
    float phase[6] = {0.1f, 0.7f, 0.3f, 0.9f, 0.5f, 0.2f};
    Svf high1, high2;
    high1.tune(7500.0f, 0.2f);
    high2.tune(7500.0f, 0.2f);
    float l, r;
    pan(h.pan, l, r);
    Decay env(0.55f * h.velocity, decay);
    for (size_t n = s.first; n < s.last; ++n) {
        float m = 0;
        for (int i = 0; i < 6; ++i) {
            phase[i] += 330.0f * ratios[i] / kSampleRate;
            if (phase[i] >= 1.0f) phase[i] -= 1.0f;
            m += phase[i] < 0.5f ? 1.0f : -1.0f;
        }
        // Six values of ±1 sum to at most ±6, and 0.166 brings that back to about ±1. Two
        // high-pass stages in series remove the low square-wave fundamentals, the highest of which
        // is near 710 Hz, and leave the upper harmonics.
        const float v = high2.process(high1.process(m * 0.166f).high).high * env.next();
        const float fade = tailFade(s, n);
        bus.left[n] += v * l * fade;
        bus.right[n] += v * r * fade;
    }
}

void crash(StereoBuffer& bus, const DrumHit& h, RandomSource& rng) {
    const Span s = spanOf(bus, h.time, 5.0);
    Svf highL, highR, bandL, bandR;
    highL.tune(3500.0f, 0.1f);
    highR.tune(3600.0f, 0.1f);
    bandL.tune(6000.0f, 0.2f);
    bandR.tune(6300.0f, 0.2f);
    Decay fall(0.42f * h.velocity, 0.9f);
    for (size_t n = s.first; n < s.last; ++n) {
        const float t = static_cast<float>(n - s.first) / kSampleRate;
        const float env = fall.next() * std::min(1.0f, t * 800.0f);
        // Kept in a variable because the high-pass and the band-pass of a side must see the same
        // sample; a second draw would feed them unrelated noise.
        const float nl = rng.bipolar();
        const float nr = rng.bipolar();
        const float fade = tailFade(s, n);
        bus.left[n] += (highL.process(nl).high + 0.6f * bandL.process(nl).band) * env * fade;
        bus.right[n] += (highR.process(nr).high + 0.6f * bandR.process(nr).band) * env * fade;
    }
}

void boom(StereoBuffer& bus, const DrumHit& h) {
    const Span s = spanOf(bus, h.time, 4.0);
    float phase = 0;
    for (size_t n = s.first; n < s.last; ++n) {
        const float t = static_cast<float>(n - s.first) / kSampleRate;
        // The pitch falls from 72 Hz towards 32 Hz. Adding up the phase, instead of computing it
        // from t, keeps the wave continuous while the frequency changes.
        phase += (32.0f + 40.0f * std::exp(-t / 0.12f)) / kSampleRate;
        if (phase >= 1.0f) phase -= 1.0f;
        const float v = std::sin(2 * kPi * phase) * std::exp(-t / 0.7f) * std::min(1.0f, t * 400.0f) * 0.7f * h.velocity;
        const float fade = tailFade(s, n);
        bus.left[n] += v * fade;
        bus.right[n] += v * fade;
    }
}

// Noise through a band-pass whose centre rises from 300 Hz to 9 kHz while the level grows.
void riser(StereoBuffer& bus, const DrumHit& h, RandomSource& rng) {
    const Span s = spanOf(bus, h.time, h.length);
    Svf bandL, bandR;
    // Measured on the clipped span, so a riser that runs past the end of the bus still completes
    // its sweep at the last frame.
    const size_t count = std::max<size_t>(1, s.last - s.first);
    for (size_t n = s.first; n < s.last; ++n) {
        const float k = static_cast<float>(n - s.first) / static_cast<float>(count);
        // Retuning every 16 frames saves a power and two filter updates per sample. Frame 0
        // qualifies, so the filters are tuned before first use. Halfway, the centre is 300 · √30,
        // about 1643 Hz.
        if ((n - s.first) % 16 == 0) {
            const float centre = 300.0f * std::pow(30.0f, k);
            bandL.tune(centre, 0.55f);
            bandR.tune(centre * 1.03f, 0.55f);
        }
        const float env = k * k * 0.5f * h.velocity;
        bus.left[n] += bandL.process(rng.bipolar()).band * env;
        bus.right[n] += bandR.process(rng.bipolar()).band * env;
    }
}

// A cymbal played backwards: bright noise swelling up to an abrupt stop.
void swell(StereoBuffer& bus, const DrumHit& h, RandomSource& rng) {
    const Span s = spanOf(bus, h.time, h.length);
    Svf highL, highR;
    highL.tune(2500.0f, 0.1f);
    highR.tune(2600.0f, 0.1f);
    const size_t count = std::max<size_t>(1, s.last - s.first);
    for (size_t n = s.first; n < s.last; ++n) {
        const float left = static_cast<float>(s.last - n) / kSampleRate;
        // The level depends on the time left, rising towards 0.4 at the cut. The last factor fades
        // in the first quarter, since a short swell would otherwise start at an audible level: 0.6
        // s before the end the exponential is already 0.37.
        const float env = std::exp(-left / 0.6f) * 0.4f * h.velocity * std::min(1.0f, static_cast<float>(n - s.first) / static_cast<float>(count) * 4.0f);
        bus.left[n] += highL.process(rng.bipolar()).high * env;
        bus.right[n] += highR.process(rng.bipolar()).high * env;
    }
}

}  // namespace

// The noise generator is created anew for each hit, so one hit's draws do not shift another's.
// Kick, hats and boom use no noise and ignore the seed.
void renderDrum(StereoBuffer& bus, const DrumHit& hit, uint32_t seed) {
    RandomSource rng(seed);
    switch (hit.kind) {
    case DrumKind::Kick: kick(bus, hit); break;
    case DrumKind::Snare: snare(bus, hit, rng); break;
    case DrumKind::Clap: clap(bus, hit, rng); break;
    case DrumKind::ClosedHat: hat(bus, hit, 0.028f, 0.18f); break;
    case DrumKind::OpenHat: hat(bus, hit, 0.16f, 0.8f); break;
    case DrumKind::Crash: crash(bus, hit, rng); break;
    case DrumKind::Boom: boom(bus, hit); break;
    case DrumKind::Riser: riser(bus, hit, rng); break;
    case DrumKind::Swell: swell(bus, hit, rng); break;
    }
}

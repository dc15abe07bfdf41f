#pragma once
// The building blocks of the music: a stereo buffer, band-limited oscillators, a
// state-variable filter, envelopes, and the subtractive voice that plays every pitched part.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

constexpr int kSampleRate = 44100;

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    explicit StereoBuffer(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
};

inline size_t frameAt(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(seconds * kSampleRate + 0.5); }

float noteFrequency(float midiNote);

// A piecewise-linear function of time in seconds, held constant beyond its first and last
// points (used for filter sweeps and levels).
class Automation {
public:
    Automation() = default;
    explicit Automation(float constant) { points_.push_back({0.0, constant}); }
    Automation& to(double seconds, float value) {
        points_.push_back({seconds, value});
        return *this;
    }
    float at(double seconds) const;

private:
    std::vector<std::pair<double, float>> points_;
};

// Zero-delay-feedback state-variable filter (trapezoidal integration): stable for any cutoff,
// cheap enough to retune every few samples.
class Svf {
public:
    void tune(float cutoffHz, float resonance);
    struct Out {
        float low, band, high;
    };
    Out process(float in) {
        const float v3 = in - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, in - k_ * v1 - v2};
    }

private:
    float k_ = 1.4f, a1_ = 0, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0;
};

// tanh-like saturation, cheaper than std::tanh: odd, smooth, and exactly +-1 beyond +-3.
inline float softClip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Correction that removes the aliasing step of a naive sawtooth at its wrap.
inline float polyBlep(float phase, float inc) {
    if (phase < inc) {
        const float t = phase / inc;
        return t + t - t * t - 1.0f;
    }
    if (phase > 1.0f - inc) {
        const float t = (phase - 1.0f) / inc;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct EnvelopeShape {
    float attack = 0.005f;   // seconds, linear rise
    float decay = 0.2f;      // seconds, time constant of the fall to sustain
    float sustain = 1.0f;    // level held while the note is down
    float release = 0.1f;    // seconds, time constant after the note ends
};

// Steps an attack / exponential decay / sustain / exponential release envelope sample by sample.
class Envelope {
public:
    Envelope(const EnvelopeShape& shape, float noteSeconds);
    float next();
    // Seconds after note start until the level has fallen below about -60 dB.
    static float tailSeconds(const EnvelopeShape& shape, float noteSeconds);

private:
    EnvelopeShape shape_;
    long noteOff_;
    long n_ = 0;
    float level_ = 0;
    float decayMul_, releaseMul_;
};

struct NoteEvent {
    double start = 0;   // seconds
    double length = 0;  // seconds the note is held
    float pitch = 60;   // MIDI note number
    float velocity = 1;
    float pan = 0;      // -1 left .. 1 right
};

struct Patch {
    int saws = 1;                // detuned sawtooth oscillators
    float detuneCents = 0;       // total spread of the saws
    float squareMix = 0;         // a square wave at the note's pitch
    float subMix = 0;            // a sine an octave below
    float cutoff = 2000;         // Hz, before envelope and automation
    float keyTrack = 0;          // 1: cutoff follows the pitch fully
    float filterEnvAmount = 0;   // cutoff x (1 + amount·env)
    EnvelopeShape filterEnv;
    float resonance = 0.2f;      // 0..1
    bool steep = false;          // 24 dB/octave instead of 12
    EnvelopeShape ampEnv;
    float stereoSpread = 0;      // 0 mono; 1 saws alternate hard left and right
    float vibratoDepth = 0;      // semitones
    float vibratoRate = 5;       // Hz
    float vibratoDelay = 0.3f;   // seconds before the vibrato fades in
    float drive = 0;             // tanh saturation before the filter
    float gain = 0.2f;
};

// Adds one note of the patch to the bus. brightness scales the cutoff over time.
void renderVoice(StereoBuffer& bus, const NoteEvent& note, const Patch& patch, const Automation& brightness,
                 uint32_t seed);

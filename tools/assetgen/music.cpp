/*
 * Turns the composed score into one mastered stereo track. Each part is rendered into its own bus
 * by a job that reads the shared score and writes nothing but that bus, which lets two threads
 * split the jobs without locks. Once both are done, a reverb send is built from most of the buses,
 * and the reverb and the dry buses are summed into the mix. Mastering then runs in a fixed order:
 * high-pass, levelling, limiting, fades, and a final peak reading.
 */
#include "music.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "drums.h"
#include "effects.h"
#include "score.h"

namespace {

Patch padPatch() {
    Patch p;
    p.saws = 5;
    p.detuneCents = 28;
    p.cutoff = 1800;
    p.resonance = 0.15f;
    p.ampEnv = {0.35f, 1.0f, 1.0f, 0.45f};
    p.stereoSpread = 0.85f;
    p.gain = 0.09f;
    return p;
}

Patch bassPatch() {
    Patch p;
    p.saws = 2;
    p.detuneCents = 10;
    p.subMix = 0.9f;
    p.cutoff = 380;
    p.filterEnvAmount = 4;
    p.filterEnv = {0.002f, 0.09f, 0.0f, 0.05f};
    p.resonance = 0.35f;
    p.steep = true;
    p.ampEnv = {0.003f, 0.25f, 0.8f, 0.04f};
    p.drive = 0.6f;
    p.gain = 0.34f;
    return p;
}

Patch leadPatch() {
    Patch p;
    p.saws = 3;
    p.detuneCents = 14;
    p.squareMix = 0.35f;
    p.cutoff = 1500;
    p.keyTrack = 0.6f;
    p.filterEnvAmount = 2.5f;
    p.filterEnv = {0.005f, 0.25f, 0.3f, 0.2f};
    p.resonance = 0.3f;
    p.ampEnv = {0.012f, 0.3f, 0.75f, 0.12f};
    p.stereoSpread = 0.3f;
    p.vibratoDepth = 0.18f;
    p.vibratoRate = 5.5f;
    p.vibratoDelay = 0.25f;
    p.gain = 0.14f;
    return p;
}

// Starts from a copy of the lead patch, so detune, key tracking, filter envelope, resonance,
// spread and vibrato follow any change made in leadPatch; the fields set below are its own.
Patch darkLeadPatch() {
    Patch p = leadPatch();
    p.saws = 2;
    p.squareMix = 0.6f;
    p.cutoff = 800;
    p.filterEnvAmount = 1.5f;
    p.ampEnv = {0.05f, 0.5f, 0.8f, 0.3f};
    p.gain = 0.13f;
    return p;
}

Patch pluckPatch() {
    Patch p;
    p.saws = 1;
    p.squareMix = 0.5f;
    p.cutoff = 700;
    p.keyTrack = 0.5f;
    p.filterEnvAmount = 6;
    p.filterEnv = {0.001f, 0.09f, 0.0f, 0.05f};
    p.resonance = 0.35f;
    p.ampEnv = {0.002f, 0.16f, 0.0f, 0.1f};
    p.gain = 0.11f;
    return p;
}

Patch stabPatch() {
    Patch p;
    p.saws = 5;
    p.detuneCents = 22;
    p.squareMix = 0.4f;
    p.cutoff = 2500;
    p.filterEnvAmount = 3;
    p.filterEnv = {0.001f, 0.12f, 0.3f, 0.05f};
    p.resonance = 0.2f;
    p.ampEnv = {0.002f, 0.15f, 0.8f, 0.03f};
    p.stereoSpread = 0.6f;
    p.drive = 0.8f;
    p.gain = 0.45f;
    return p;
}

// Each note gets its own seed from the base and its index, so a repeated note need not sound
// identical, yet a rerun gives the same seeds. With base 13 the second note uses 13 + 7919 = 7932.
// The index is part of the seed, so inserting a note reseeds those after it.
void playNotes(StereoBuffer& bus, const std::vector<NoteEvent>& notes, const Patch& patch, const Automation& brightness,
               uint32_t seedBase) {
    for (size_t i = 0; i < notes.size(); ++i) {
        renderVoice(bus, notes[i], patch, brightness, seedBase + static_cast<uint32_t>(i) * 7919u);
    }
}

void playDrums(StereoBuffer& bus, const std::vector<DrumHit>& hits, uint32_t seedBase) {
    for (size_t i = 0; i < hits.size(); ++i) renderDrum(bus, hits[i], seedBase + static_cast<uint32_t>(i) * 104729u);
}

// Adds to what the target already holds. The loop runs over the target's length, so the source
// must have at least as many frames.
void addScaled(StereoBuffer& to, const StereoBuffer& from, float gain) {
    for (size_t n = 0; n < to.frames(); ++n) {
        to.left[n] += from.left[n] * gain;
        to.right[n] += from.right[n] * gain;
    }
}

}  // namespace

MusicTrack renderMusic() {
    const Score score = composeScore();
    const size_t frames = frameAt(score.seconds);
    // At 126 beats a minute a beat lasts about 0.476 s; the delays below use three quarters of it,
    // about 0.357 s, to stay in time with the music.
    const double beat = 60.0 / 126.0;

    StereoBuffer drums(frames), effects(frames), bass(frames), pads(frames), lead(frames), pluck(frames), stabs(frames);
    const Automation flat(1.0f);

    // The parts are independent until they are mixed: render them on two threads.
    std::vector<std::function<void()>> jobs = {
        [&] { playDrums(drums, score.drums, 11); },
        [&] { playDrums(effects, score.effects, 12); },
        [&] {
            // Ducking works on the finished bus, so the notes have to be rendered first; the same
            // holds for the pads.
            playNotes(bass, score.bass, bassPatch(), score.bassBrightness, 13);
            duckUnderKicks(bass, score.kickTimes, 0.55f, 0.1f);
        },
        [&] {
            playNotes(pads, score.pad, padPatch(), score.padBrightness, 14);
            duckUnderKicks(pads, score.kickTimes, 0.45f, 0.18f);
        },
        [&] {
            playNotes(lead, score.lead, leadPatch(), flat, 15);
            // Both leads share one bus and are in place before the delay, so the echoes carry the
            // two of them.
            playNotes(lead, score.darkLead, darkLeadPatch(), flat, 16);
            addPingPongDelay(lead, static_cast<float>(0.75 * beat), 0.35f, 0.3f, 3500.0f);
        },
        [&] {
            playNotes(pluck, score.pluck, pluckPatch(), score.pluckBrightness, 17);
            addPingPongDelay(pluck, static_cast<float>(0.75 * beat), 0.45f, 0.45f, 2500.0f);
        },
        [&] { playNotes(stabs, score.stab, stabPatch(), flat, 18); },
    };
    // The helper takes jobs 1, 3 and 5 while this thread takes 0, 2, 4 and 6. A new job must write
    // to a bus no other job touches, and its place in the list decides which thread runs it.
    std::thread helper([&] {
        for (size_t i = 1; i < jobs.size(); i += 2) jobs[i]();
    });
    for (size_t i = 0; i < jobs.size(); i += 2) jobs[i]();
    // The jobs hold references to the buses and the score, so nothing may read a bus before this
    // join.
    helper.join();

    // The bass is left out of the send, so it reaches the mix dry.
    StereoBuffer send(frames);
    addScaled(send, drums, 0.12f);
    addScaled(send, effects, 0.35f);
    addScaled(send, pads, 0.5f);
    addScaled(send, lead, 0.4f);
    addScaled(send, pluck, 0.35f);
    addScaled(send, stabs, 0.15f);

    MusicTrack track;
    track.audio = StereoBuffer(frames);
    // An alias, not a copy: the mastering steps below change track.audio in place.
    StereoBuffer& mix = track.audio;
    addReverb(send, mix, 0.75f, 0.35f, 1.0f);
    addScaled(mix, drums, 1.0f);
    addScaled(mix, effects, 0.8f);
    addScaled(mix, bass, 1.0f);
    addScaled(mix, pads, 1.0f);
    addScaled(mix, lead, 1.0f);
    addScaled(mix, pluck, 1.0f);
    addScaled(mix, stabs, 1.0f);

    // Runs before the levels are measured, so rumble below the audible range does not count as
    // loudness.
    highPass(mix, 25.0f);
    // Level the mix so its loud parts sit at -13 dBFS RMS (the 90th percentile of one-second
    // windows); the limiter then only shaves the tallest peaks.
    std::vector<float> windowRms;
    const size_t window = kSampleRate;
    // Only whole windows are measured; a remainder shorter than a second is ignored.
    for (size_t from = 0; from + window <= frames; from += window) {
        double sum = 0;
        for (size_t n = from; n < from + window; ++n) {
            const double m = 0.5 * (mix.left[n] + mix.right[n]);
            sum += m * m;
        }
        windowRms.push_back(static_cast<float>(std::sqrt(sum / window)));
    }
    std::sort(windowRms.begin(), windowRms.end());
    // With 60 windows this picks index 54 of the sorted values, so a few very loud seconds do not
    // set the level.
    const float loud = windowRms[windowRms.size() * 9 / 10];
    // The target is 10^(-13/20), about 0.224; a loud value of 0.1 therefore gives a gain of about
    // 2.24. A silent track keeps gain 1 instead of dividing by zero.
    const float gain = loud > 0 ? std::pow(10.0f, -13.0f / 20.0f) / loud : 1.0f;
    for (size_t n = 0; n < frames; ++n) {
        mix.left[n] *= gain;
        mix.right[n] *= gain;
    }
    // Has to be read after the gain and before the limiter to show how far the peaks stood above
    // the ceiling.
    track.limiterInput = peakOf(mix);
    // -1.5 dBFS leaves room for the small overshoots of lossy encoding.
    limitPeaks(mix, 0.84f);
    // A short fade at both ends keeps the first and last samples clean.
    const size_t fade = frameAt(0.01);
    for (size_t n = 0; n < fade && n < frames; ++n) {
        // k starts at 0, so the outermost frame at both ends becomes silent. The factor stays
        // below 1, so the fade cannot lift a peak back over the limit.
        const float k = static_cast<float>(n) / static_cast<float>(fade);
        mix.left[n] *= k;
        mix.right[n] *= k;
        mix.left[frames - 1 - n] *= k;
        mix.right[frames - 1 - n] *= k;
    }
    track.peak = peakOf(mix);
    return track;
}

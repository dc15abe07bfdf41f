#include "score.h"

#include <algorithm>
#include <array>

namespace {

constexpr double kBeat = 60.0 / 126.0;
constexpr double kBar = 4 * kBeat;
constexpr double kStep = kBeat / 4;  // a sixteenth

struct Chord {
    int bass;                 // root for the bass line (octave 2; its sub sine sounds an octave lower)
    std::array<int, 3> pad;   // close voicing around middle C
};

const Chord Am{45, {57, 60, 64}};
const Chord F{41, {57, 60, 65}};
const Chord C{48, {55, 60, 64}};
const Chord G{43, {55, 59, 62}};
const Chord Dm{50, {57, 62, 65}};
const Chord Bb{46, {58, 62, 65}};
const Chord E{52, {56, 59, 64}};
const Chord Em{52, {55, 59, 64}};

using Progression = std::array<Chord, 4>;
const Progression kMain = {Am, F, C, G};
const Progression kDark = {Dm, Am, Bb, E};
const Progression kClimax = {F, G, Em, Am};
const Progression kLight = {C, G, Am, F};

struct MelodyNote {
    int step;    // sixteenth within a four-bar phrase
    int length;  // sixteenths
    int pitch;
};
using Melody = std::vector<MelodyNote>;

// The main theme, over Am F C G.
const Melody kThemeA = {
    {0, 3, 76},  {3, 1, 74},  {4, 2, 72},  {6, 2, 74},  {8, 4, 76},  {12, 2, 69}, {14, 2, 72},
    {16, 3, 77}, {19, 1, 76}, {20, 2, 72}, {22, 2, 69}, {24, 6, 72}, {30, 2, 74},
    {32, 3, 76}, {35, 1, 74}, {36, 2, 72}, {38, 2, 76}, {40, 4, 79}, {44, 2, 76}, {46, 2, 72},
    {48, 6, 74}, {54, 2, 71}, {56, 4, 67}, {60, 2, 71}, {62, 2, 74},
};
// Its last bar changed to come home to A.
const Melody kThemeAEnd = {
    {0, 3, 76},  {3, 1, 74},  {4, 2, 72},  {6, 2, 74},  {8, 4, 76},  {12, 2, 69}, {14, 2, 72},
    {16, 3, 77}, {19, 1, 76}, {20, 2, 72}, {22, 2, 69}, {24, 6, 72}, {30, 2, 74},
    {32, 3, 76}, {35, 1, 74}, {36, 2, 72}, {38, 2, 76}, {40, 4, 79}, {44, 2, 76}, {46, 2, 72},
    {48, 4, 74}, {52, 4, 71}, {56, 8, 69},
};
// The climax theme, over F G Em Am.
const Melody kThemeB = {
    {0, 6, 81},  {6, 2, 79},  {8, 4, 77},  {12, 2, 76}, {14, 2, 77},
    {16, 6, 79}, {22, 2, 74}, {24, 4, 71}, {28, 4, 74},
    {32, 4, 76}, {36, 4, 79}, {40, 6, 83}, {46, 2, 81},
    {48, 10, 81}, {58, 2, 76}, {60, 2, 72}, {62, 2, 76},
};
// The light theme, over C G Am F.
const Melody kThemeC = {
    {0, 4, 79},  {4, 2, 76},  {6, 2, 79},  {8, 4, 84},  {12, 4, 83},
    {16, 4, 83}, {20, 2, 79}, {22, 2, 74}, {24, 8, 79},
    {32, 4, 81}, {36, 2, 76}, {38, 2, 81}, {40, 4, 84}, {44, 4, 83},
    {48, 6, 81}, {54, 2, 77}, {56, 8, 77},
};
// The dark section's slow line, over Dm Am Bb E.
const Melody kThemeDark = {
    {0, 6, 69},  {6, 2, 65},  {8, 8, 74},
    {16, 6, 72}, {22, 2, 69}, {24, 8, 64},
    {32, 6, 70}, {38, 2, 69}, {40, 8, 65},
    {48, 8, 68}, {56, 4, 71}, {60, 4, 64},
};

// Writes the parts of one section; bar 0 starts at `start`.
class Writer {
public:
    Writer(Score& score, double start) : s_(score), start_(start) {}

    double at(int bar, double step = 0) const { return start_ + bar * kBar + step * kStep; }

    void drum(DrumKind kind, int bar, double step, float velocity, float pan = 0, float tune = 1) {
        DrumHit h;
        h.time = at(bar, step);
        h.kind = kind;
        h.velocity = velocity;
        h.pan = pan;
        h.tune = tune;
        s_.drums.push_back(h);
        if (kind == DrumKind::Kick) s_.kickTimes.push_back(h.time);
    }

    void effect(DrumKind kind, double time, float velocity, float length = 0) {
        DrumHit h;
        h.time = time;
        h.kind = kind;
        h.velocity = velocity;
        h.length = length;
        s_.effects.push_back(h);
    }

    // Four-on-the-floor kick, claps on two and four, hats: density 0 (offbeat), 1 (offbeat
    // plus sixteenths), 2 (open hats on the offbeat plus sixteenths).
    void groove(int fromBar, int toBar, int hatDensity, bool claps, float level = 1.0f) {
        for (int bar = fromBar; bar < toBar; ++bar) {
            for (int beat = 0; beat < 4; ++beat) {
                drum(DrumKind::Kick, bar, beat * 4, level);
                if (claps && (beat == 1 || beat == 3)) drum(DrumKind::Clap, bar, beat * 4, 0.8f * level);
                const DrumKind off = hatDensity >= 2 ? DrumKind::OpenHat : DrumKind::ClosedHat;
                drum(off, bar, beat * 4 + 2, 0.75f * level, 0.2f);
                if (hatDensity >= 1) {
                    drum(DrumKind::ClosedHat, bar, beat * 4 + 1, 0.3f * level, -0.3f);
                    drum(DrumKind::ClosedHat, bar, beat * 4 + 3, 0.4f * level, -0.3f);
                }
            }
        }
    }

    // A snare run over the given sixteenths of a bar, growing louder.
    void snareRun(int bar, double fromStep, double toStep, double every, float from, float to) {
        const int count = static_cast<int>((toStep - fromStep) / every + 0.5);
        for (int i = 0; i < count; ++i) {
            const float k = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 1.0f;
            drum(DrumKind::Snare, bar, fromStep + i * every, from + (to - from) * k, 0.1f, 1.0f + 0.25f * k);
        }
    }

    // One chord a bar, cycling through the progression.
    void pads(const Progression& p, int fromBar, int toBar, float velocity) {
        for (int bar = fromBar; bar < toBar; ++bar) padChord(p[static_cast<size_t>(bar - fromBar) % 4], at(bar), kBar, velocity);
    }

    void padChord(const Chord& c, double time, double length, float velocity) {
        for (size_t i = 0; i < c.pad.size(); ++i) {
            s_.pad.push_back({time, length, static_cast<float>(c.pad[i]), velocity, (static_cast<float>(i) - 1.0f) * 0.4f});
        }
    }

    enum class BassStyle { Offbeat, Rolling, Octaves, Long };

    void bassline(const Progression& p, int fromBar, int toBar, BassStyle style, float velocity) {
        for (int bar = fromBar; bar < toBar; ++bar) {
            const int root = p[static_cast<size_t>(bar - fromBar) % 4].bass;
            for (int step = 0; step < 16; ++step) {
                int pitch = root;
                double length = 0;
                switch (style) {
                case BassStyle::Offbeat:
                    if (step % 4 == 2) length = 1.6;
                    break;
                case BassStyle::Rolling:
                    if (step % 4 != 0) length = 0.85;
                    break;
                case BassStyle::Octaves:
                    if (step % 4 == 2) length = 1.6;
                    if (step % 4 == 3 && step != 15) { length = 0.8; pitch = root + 12; }
                    break;
                case BassStyle::Long:
                    if (step == 0 || step == 8) length = 6.5;
                    if (step == 14) { length = 1.5; pitch = root + 12; }
                    break;
                }
                if (length > 0) {
                    const float accent = (step % 4 == 2) ? 1.0f : 0.8f;
                    s_.bass.push_back({at(bar, step), length * kStep, static_cast<float>(pitch), velocity * accent, 0});
                }
            }
        }
    }

    // Sixteenth arpeggios over the chords, an octave above the pads.
    void arpeggio(const Progression& p, int fromBar, int toBar, float velocity, int octave = 12) {
        static const int kPattern[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 5, 4, 3, 2};
        for (int bar = fromBar; bar < toBar; ++bar) {
            const Chord& c = p[static_cast<size_t>(bar - fromBar) % 4];
            const int tones[6] = {c.pad[0], c.pad[1], c.pad[2], c.pad[0] + 12, c.pad[1] + 12, c.pad[2] + 12};
            for (int step = 0; step < 16; ++step) {
                const float accent = step % 4 == 0 ? 1.0f : 0.7f;
                s_.pluck.push_back({at(bar, step), 0.9 * kStep, static_cast<float>(tones[kPattern[step]] + octave),
                                    velocity * accent, (step % 2 ? 0.35f : -0.35f)});
            }
        }
    }

    void melody(std::vector<NoteEvent>& part, const Melody& m, int fromBar, float velocity, int transpose = 0) {
        for (const MelodyNote& n : m) {
            part.push_back({at(fromBar, n.step), n.length * kStep * 0.95, static_cast<float>(n.pitch + transpose), velocity, 0});
        }
    }

    // A break from `from` up to the section change at `to`: a held chord, a swell into the
    // change, and a crash with a boom on its downbeat.
    void breakInto(double from, double to, const Chord& held, float padVelocity, bool boom) {
        padChord(held, from, to - from, padVelocity);
        const double swell = std::min(2.2, to - from);
        effect(DrumKind::Swell, to - swell, 0.9f, static_cast<float>(swell));
        effect(DrumKind::Crash, to, 1.0f);
        if (boom) effect(DrumKind::Boom, to, 0.9f);
    }

private:
    Score& s_;
    double start_;
};

void intro(Score& s) {
    Writer w(s, timeline::kSectionStarts[0]);
    // Pads from the first second, an arpeggio from bar 4, the beat from bar 8 (where the
    // picture's fluid starts to move), claps from bar 12, a snare fill in bar 16.
    w.pads(kMain, 0, 8, 1.5f);
    w.pads(kMain, 8, 16, 1.0f);
    w.bassline(kMain, 2, 8, Writer::BassStyle::Long, 0.7f);
    w.padChord(Am, w.at(16), kBar, 0.75f);
    w.arpeggio(kMain, 4, 16, 0.8f);
    w.arpeggio(kMain, 16, 17, 0.6f);
    w.groove(8, 12, 0, false, 0.85f);
    w.groove(12, 16, 1, true, 0.95f);
    w.bassline(kMain, 8, 16, Writer::BassStyle::Offbeat, 0.85f);
    w.drum(DrumKind::Kick, 16, 0, 0.9f);
    w.snareRun(16, 8, 16, 1, 0.3f, 0.9f);
    w.breakInto(w.at(17), timeline::kSectionStarts[1], G, 0.7f, true);
}

void plantsGrow(Score& s) {
    Writer w(s, timeline::kSectionStarts[1]);
    w.drum(DrumKind::Kick, 0, 0, 1.0f);
    w.groove(0, 8, 1, true);
    w.pads(kMain, 0, 8, 0.8f);
    w.bassline(kMain, 0, 8, Writer::BassStyle::Offbeat, 1.0f);
    w.melody(s.lead, kThemeA, 0, 0.8f);
    w.melody(s.lead, kThemeA, 4, 0.9f);
    w.arpeggio(kMain, 4, 8, 0.35f);
    w.snareRun(7, 12, 16, 1, 0.4f, 0.8f);
    w.breakInto(w.at(8), timeline::kSectionStarts[2], Am, 0.7f, true);
}

void orbit(Score& s) {
    Writer w(s, timeline::kSectionStarts[2]);
    w.groove(0, 8, 2, true);
    w.pads(kMain, 0, 8, 0.8f);
    w.bassline(kMain, 0, 8, Writer::BassStyle::Rolling, 0.95f);
    w.arpeggio(kMain, 0, 8, 0.45f);
    w.melody(s.lead, kThemeA, 0, 0.9f);
    w.melody(s.lead, kThemeA, 4, 0.95f, 12);
    // Bar 8: the beat drops out under a snare roll.
    w.pads(kMain, 8, 9, 0.7f);
    w.drum(DrumKind::Kick, 8, 0, 1.0f);
    w.snareRun(8, 0, 8, 2, 0.4f, 0.6f);
    w.snareRun(8, 8, 16, 1, 0.6f, 1.0f);
    w.breakInto(w.at(9), timeline::kSectionStarts[3], Dm, 0.65f, true);
}

void darkLetters(Score& s) {
    Writer w(s, timeline::kSectionStarts[3]);
    // A broken beat, long low bass notes and a slow line: the leaves are blown away.
    for (int bar = 0; bar < 8; ++bar) {
        w.drum(DrumKind::Kick, bar, 0, 1.0f);
        w.drum(DrumKind::Kick, bar, 6, 0.7f);
        w.drum(DrumKind::Kick, bar, 10, 0.9f);
        w.drum(DrumKind::Snare, bar, 4, 0.6f);
        w.drum(DrumKind::Snare, bar, 12, 0.75f);
        for (int step = 2; step < 16; step += 4) w.drum(DrumKind::ClosedHat, bar, step, 0.6f, 0.25f);
        if (bar % 2 == 1) w.drum(DrumKind::OpenHat, bar, 14, 0.5f, -0.2f);
    }
    w.pads(kDark, 0, 8, 0.75f);
    w.bassline(kDark, 0, 8, Writer::BassStyle::Long, 1.0f);
    w.melody(s.darkLead, kThemeDark, 0, 0.85f);
    w.melody(s.darkLead, kThemeDark, 4, 0.9f, 12);
    w.arpeggio(kDark, 4, 8, 0.3f);
    // Bars 8-9: thinning out.
    w.pads(kDark, 8, 10, 0.65f);
    w.bassline(kDark, 8, 10, Writer::BassStyle::Long, 0.8f);
    for (int bar = 8; bar < 10; ++bar) {
        w.drum(DrumKind::Kick, bar, 0, 0.8f);
        w.drum(DrumKind::Snare, bar, 12, 0.5f);
    }
    w.breakInto(w.at(10), timeline::kSectionStarts[4], Am, 0.55f, false);
}

void build(Score& s) {
    Writer w(s, timeline::kSectionStarts[4]);
    // Starts bare and climbs for twenty seconds: filtered pads and arpeggio, the kick from
    // bar 4, claps and the bass from bar 6, a snare roll from bar 8 that speeds up, a noise
    // riser over the last eight seconds, then a moment of air before the drop.
    w.pads(kMain, 0, 11, 0.8f);
    w.arpeggio(kMain, 0, 11, 0.5f);
    w.groove(4, 6, 0, false, 0.9f);
    w.groove(6, 11, 1, true, 1.0f);
    w.bassline(kMain, 6, 11, Writer::BassStyle::Offbeat, 0.95f);
    for (int step = 0; step < 16; step += 4) w.drum(DrumKind::Snare, 8, step, 0.45f, 0.1f, 1.0f);
    w.snareRun(9, 0, 16, 2, 0.5f, 0.7f);
    w.snareRun(10, 0, 16, 1, 0.7f, 1.0f);
    const double breakStart = w.at(11);
    const double drop = timeline::kSectionStarts[5];
    // The roll goes on in thirty-seconds through the first half of the break.
    for (int k = 0; breakStart + k * kStep / 2 < drop - 1.6; ++k) {
        DrumHit h;
        h.time = breakStart + k * kStep / 2;
        h.kind = DrumKind::Snare;
        h.velocity = 0.9f;
        h.tune = 1.3f + 0.01f * static_cast<float>(k);
        s.drums.push_back(h);
    }
    w.effect(DrumKind::Riser, breakStart - 4 * kBar, 1.0f, static_cast<float>(drop - 1.2 - (breakStart - 4 * kBar)));
    w.padChord(G, breakStart, drop - breakStart - 0.4, 0.75f);
    w.effect(DrumKind::Crash, drop, 1.0f);
    w.effect(DrumKind::Boom, drop, 1.0f);
}

void climax(Score& s) {
    Writer w(s, timeline::kSectionStarts[5]);
    w.groove(0, 12, 2, true);
    w.pads(kClimax, 0, 12, 0.85f);
    w.bassline(kClimax, 0, 12, Writer::BassStyle::Rolling, 1.0f);
    w.arpeggio(kClimax, 0, 12, 0.45f);
    w.melody(s.lead, kThemeB, 0, 0.9f);
    w.melody(s.lead, kThemeB, 4, 0.95f);
    w.melody(s.lead, kThemeB, 8, 1.0f, -12);
    w.effect(DrumKind::Crash, w.at(4), 0.7f);
    w.effect(DrumKind::Crash, w.at(8), 0.7f);
    w.snareRun(11, 8, 16, 1, 0.5f, 0.9f);
    w.breakInto(w.at(12), timeline::kSectionStarts[6], C, 0.7f, true);
}

void vines(Score& s) {
    Writer w(s, timeline::kSectionStarts[6]);
    w.groove(0, 10, 1, true, 0.95f);
    w.pads(kLight, 0, 10, 0.75f);
    w.bassline(kLight, 0, 10, Writer::BassStyle::Octaves, 0.95f);
    w.arpeggio(kLight, 0, 10, 0.55f, 24);
    w.melody(s.lead, kThemeC, 2, 0.75f);
    w.melody(s.lead, kThemeC, 6, 0.8f);
    w.snareRun(9, 8, 16, 1, 0.4f, 0.8f);
    w.breakInto(w.at(10), timeline::kSectionStarts[7], Am, 0.7f, true);
}

void finale(Score& s) {
    Writer w(s, timeline::kSectionStarts[7]);
    w.groove(0, 2, 2, true);
    w.pads(kMain, 0, 2, 0.85f);
    w.bassline(kMain, 0, 2, Writer::BassStyle::Rolling, 1.0f);
    w.arpeggio(kMain, 0, 2, 0.45f);
    w.melody(s.lead, Melody(kThemeA.begin(), kThemeA.begin() + 13), 0, 0.95f);

    // Bar 2: two beats of groove, then the music stops for the five hits.
    for (int beat = 0; beat < 2; ++beat) w.drum(DrumKind::Kick, 2, beat * 4, 1.0f);
    w.drum(DrumKind::Clap, 2, 4, 0.8f);
    w.bassline(kMain, 2, 3, Writer::BassStyle::Rolling, 0.9f);
    for (auto it = s.bass.end(); it != s.bass.begin();) {
        --it;
        if (it->start < w.at(2)) break;
        if (it->start + it->length > timeline::kHits[0] - 0.05) it->length = std::max(0.02, timeline::kHits[0] - 0.05 - it->start);
    }
    w.padChord(C, w.at(2), timeline::kHits[0] - w.at(2) - 0.05, 0.8f);
    // Under the hits only a quiet held chord.
    w.padChord(Am, timeline::kHits[0], w.at(4) - timeline::kHits[0], 0.3f);

    // Each hit: a chord stab with a short, tight kick and a clap; a crash on the first and
    // the last. The first two are short and sharp, the last three held (as long as the show
    // holds its flashes). Everything decays fast, so each hit stands clear of the one before.
    const Chord hitChords[5] = {Am, Am, F, G, E};
    const double holds[5] = {0.09, 0.05, 0.24, 0.37, 0.37};
    for (int i = 0; i < 5; ++i) {
        const double t = timeline::kHits[i];
        for (int note : hitChords[i].pad) s.stab.push_back({t, holds[i], static_cast<float>(note + 12), 1.0f, 0});
        s.stab.push_back({t, holds[i], static_cast<float>(hitChords[i].bass), 1.0f, 0});
        DrumHit kick;
        kick.time = t;
        kick.kind = DrumKind::Kick;
        kick.velocity = 1.0f;
        kick.length = 0.07f;
        s.drums.push_back(kick);
        s.kickTimes.push_back(t);
        DrumHit clap = kick;
        clap.kind = DrumKind::Clap;
        clap.velocity = 0.9f;
        s.drums.push_back(clap);
    }
    w.effect(DrumKind::Crash, timeline::kHits[0], 0.6f);
    w.effect(DrumKind::Crash, timeline::kHits[4], 0.8f);
    w.effect(DrumKind::Boom, timeline::kHits[4], 0.9f);

    // Bars 4-7: the groove returns and the theme comes home.
    w.effect(DrumKind::Crash, w.at(4), 1.0f);
    w.groove(4, 8, 2, true);
    w.pads(kMain, 4, 8, 0.85f);
    w.bassline(kMain, 4, 8, Writer::BassStyle::Rolling, 1.0f);
    w.arpeggio(kMain, 4, 8, 0.45f);
    w.melody(s.lead, kThemeAEnd, 4, 1.0f);
    w.snareRun(7, 8, 16, 1, 0.5f, 0.9f);
}

void closing(Score& s) {
    Writer w(s, timeline::kClosing);
    // One last chord on the downbeat, with the arpeggio echoing away over it.
    const Chord last{45, {57, 64, 71}};
    w.padChord(last, timeline::kClosing, 3.0, 0.95f);
    w.padChord(Am, timeline::kClosing, 3.0, 0.6f);
    s.bass.push_back({timeline::kClosing, 2.5, 45.0f, 1.0f, 0});
    s.lead.push_back({timeline::kClosing, 2.2, 81.0f, 0.8f, 0});
    w.drum(DrumKind::Kick, 0, 0, 1.0f);
    w.effect(DrumKind::Crash, timeline::kClosing, 1.0f);
    w.effect(DrumKind::Boom, timeline::kClosing, 1.0f);
    static const int kEcho[8] = {69, 76, 81, 83, 84, 83, 81, 76};
    for (int i = 0; i < 8; ++i) {
        s.pluck.push_back({w.at(0, 2 * i), 0.9 * kStep, static_cast<float>(kEcho[i] + 12),
                           0.5f * (1.0f - 0.08f * static_cast<float>(i)), i % 2 ? 0.4f : -0.4f});
    }
}

}  // namespace

Score composeScore() {
    Score s;
    s.seconds = timeline::kTrackSeconds;
    intro(s);
    plantsGrow(s);
    orbit(s);
    darkLetters(s);
    build(s);
    climax(s);
    vines(s);
    finale(s);
    closing(s);

    s.padBrightness = Automation(0.35f);
    s.padBrightness.to(28.0, 0.6f).to(35.5, 0.8f).to(53.5, 1.0f).to(74.4, 0.6f).to(93.0, 0.5f)
        .to(97.4, 0.2f).to(118.0, 1.1f).to(122.4, 1.3f).to(148.9, 1.0f).to(170.8, 1.2f).to(191.0, 0.7f);
    s.bassBrightness = Automation(0.3f);
    s.bassBrightness.to(15.0, 0.3f).to(30.0, 0.6f).to(35.5, 1.0f).to(74.4, 0.7f).to(97.4, 0.3f)
        .to(108.0, 0.35f).to(120.0, 1.3f).to(122.4, 1.2f).to(148.9, 1.0f);
    s.pluckBrightness = Automation(0.3f);
    s.pluckBrightness.to(30.0, 0.8f).to(74.4, 0.7f).to(97.4, 0.25f).to(118.0, 1.6f).to(122.4, 1.0f)
        .to(148.9, 1.1f);
    return s;
}

#pragma once
// "Orrinade": the arrangement of the show's music as lists of notes, drum hits and filter
// sweeps. Its sections change where the show's picture fades through black (music time
// 35.5, 53.5, 74.4, 97.4, 122.4, 148.9 and 170.8 s), each change prepared by a break of two
// to four seconds; a build runs from 97.4 s up to the drop at 122.4 s; the finale stops for
// five accented hits at 175.75, 176.56, 176.91, 177.46 and 178.04 s (where the show flashes
// its picture); the closing chord falls at 186.1 s and rings out past the show's end.

#include <vector>

#include "drums.h"
#include "synth.h"

struct Score {
    double seconds = 0;  // length of the track
    std::vector<NoteEvent> bass, pad, lead, darkLead, pluck, stab;
    std::vector<DrumHit> drums;    // kick, snare, clap, hats
    std::vector<DrumHit> effects;  // crashes, booms, risers, swells
    std::vector<double> kickTimes;
    Automation padBrightness, bassBrightness, pluckBrightness;
};

Score composeScore();

// The moments the music is built around, in seconds of music time.
namespace timeline {
inline constexpr double kSectionStarts[] = {0.0, 35.5, 53.5, 74.4, 97.4, 122.4, 148.9, 170.8};
inline constexpr double kHits[] = {175.75, 176.56, 176.91, 177.46, 178.04};
inline constexpr double kClosing = 186.1;
inline constexpr double kShowEnd = 191.15;
inline constexpr double kTrackSeconds = 195.0;
}  // namespace timeline

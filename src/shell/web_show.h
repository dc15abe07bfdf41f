#pragma once
// The show in a web page. There are no threads there, and the browser wants control back
// after every frame, so the start differs from the desktop's: the music is decoded a piece
// per animation frame while the page shows the progress; then the page's Play button starts
// the show (browsers allow sound only after a gesture), which runs one frame per animation
// frame, the clock following the music as on the desktop.
//
// The page's test mode is a capture of the options to nowhere (--capture /dev/null with --at
// and --fps): no sound, the show's virtual clock stepped from 0 at the frame rate, and the
// frame at each of the times shown on the canvas, where the last one stays. Each shown frame
// writes "halvex3: frame at T s" to the console, and "halvex3: done" follows the last.
//
// A build without the drawing (HALVEX_WITHOUT_DRAWING) runs the same with the picture left
// black: the music, the clock, the Escape fade of the sound and the end.

struct ShowOptions;

// Starts the show in the page; does not return (the browser drives it from here on).
int runWebShow(const ShowOptions& options);

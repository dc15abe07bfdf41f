#include "catalogue.h"

#include "pictures.h"

// The encodings are spread over the set so that every path of the show's decoder is met by a
// file it really loads:
//
//   file             size      frame        sampling          restart (MCUs)  Huffman tables
//   superfilm3.jpg   512x512   baseline     4:2:0 (2x2)       -               standard
//   512c.jpg         512x512   progressive  4:2:0 (2x2)       16              optimised (per scan)
//   envmap5ac.jpg    512x512   baseline     4:4:4 (1x1)       -               optimised
//   leaf.jpg         256x512   progressive  4:4:4 (1x1)       -               optimised (per scan)
//   leafa.jpg        256x512   baseline     4:2:0 (2x2)       5               standard
//   blob41b.jpg      256x256   baseline     4:2:2 (2x1)       -               optimised
//   text.jpg         512x512   baseline     4:4:4 (1x1)       64 (every row)  standard
//   kirrow.jpg       512x256   progressive  4:2:0 (2x2)       -               optimised (per scan)
//   vantrel.jpg      512x256   baseline     4:2:0 (2x2)       -               optimised
//   bemly.jpg        512x256   baseline     4:4:0 (1x2)       -               standard
//   lorb.jpg         512x256   progressive  4:4:4 (1x1)       24              optimised (per scan)
//   round1.jpg       256x256   baseline     4:2:0 (2x2)       -               standard
const std::vector<PictureAsset>& pictureCatalogue() {
    static const std::vector<PictureAsset> catalogue = {
        {"superfilm3.jpg", {90, 2, 2, false, 0, false}, [](const Lettering&) { return drawFilmGrain(); }},
        {"512c.jpg", {88, 2, 2, true, 16, false}, [](const Lettering&) { return drawPatternCard(); }},
        {"envmap5ac.jpg", {92, 1, 1, false, 0, true}, [](const Lettering&) { return drawEnvironmentMap(); }},
        {"leaf.jpg", {92, 1, 1, true, 0, false}, [](const Lettering&) { return drawLeafColour(); }},
        {"leafa.jpg", {95, 2, 2, false, 5, false}, [](const Lettering&) { return drawLeafMask(); }},
        {"blob41b.jpg", {95, 2, 1, false, 0, true}, [](const Lettering&) { return drawSoftSpot(); }},
        {"text.jpg", {92, 1, 1, false, 64, false}, [](const Lettering& f) { return drawTextRows(f); }},
        {"kirrow.jpg", {92, 2, 2, true, 0, false}, [](const Lettering& f) { return drawNamePlate(f, "kirrow"); }},
        {"vantrel.jpg", {92, 2, 2, false, 0, true}, [](const Lettering& f) { return drawNamePlate(f, "vantrel"); }},
        {"bemly.jpg", {92, 1, 2, false, 0, false}, [](const Lettering& f) { return drawNamePlate(f, "bemly"); }},
        {"lorb.jpg", {92, 1, 1, true, 24, false}, [](const Lettering& f) { return drawLogo(f); }},
        {"round1.jpg", {92, 2, 2, false, 0, false}, [](const Lettering&) { return drawRoundShape(); }},
    };
    return catalogue;
}

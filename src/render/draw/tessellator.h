#pragma once
// Filling a polygon of several contours (letters with holes, crossing outlines) through the
// drawing layer: GLU's tessellator cuts it into triangles, fans and strips, which are drawn
// with the layer's own words, so any backend draws them and display lists record them.

#include <vector>

namespace draw {

struct ContourPoint {
    double x = 0.0;
    double y = 0.0;
};

// Fills the region inside the closed contours by the non-zero winding rule, in the plane z,
// tessellated as seen along the normal (0, 0, normalZ). Vertices only: the caller sets the
// current normal and colour.
void fillContoursNonZero(const std::vector<std::vector<ContourPoint>>& contours, double z, double normalZ);

}  // namespace draw

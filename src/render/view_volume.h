#pragma once
// Whether a box of object space can reach the picture at all: a primitive whose vertices all
// lie beyond one plane of the view volume is clipped away whole, so drawing a box's contents
// that lie wholly beyond one plane changes no pixel.

// An axis-aligned box in object space.
struct ObjectBox {
    double min[3];
    double max[3];
};

// True when every corner of box, taken through projection x modelView (column-major, as GL
// keeps them), lies beyond the same plane of the view volume (-w <= x, y, z <= w) by more
// than the rounding of a float transform can move it: so the answer is true only where the
// GL, computing in floats, also puts every vertex of the box's contents beyond that plane.
bool boxOutsideViewVolume(const float projection[16], const float modelView[16], const ObjectBox& box);

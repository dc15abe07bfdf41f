#include "render/view_volume.h"

#include <cmath>
#include <initializer_list>

namespace {

// Room for the GL's float arithmetic: the two matrix products and the sums of a vertex's
// transform each round to within a few float epsilons (6e-8) of the magnitudes involved;
// a hundred times that keeps the answer on the safe side and still culls all but boxes
// that graze a plane.
constexpr double kRoundingRoom = 1e-5;

// a x b, column-major 4x4, in double.
void multiply(const double a[16], const double b[16], double out[16]) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

}  // namespace

bool boxOutsideViewVolume(const float projection[16], const float modelView[16], const ObjectBox& box) {
    double p[16], mv[16], absP[16], absMv[16];
    for (int i = 0; i < 16; ++i) {
        p[i] = projection[i];
        mv[i] = modelView[i];
        absP[i] = std::fabs(p[i]);
        absMv[i] = std::fabs(mv[i]);
    }
    double clip[16], bound[16];
    multiply(p, mv, clip);
    // |P| x |MV| bounds every partial sum the GL forms, so it scales the rounding room.
    multiply(absP, absMv, bound);

    // The six planes as -w <= sign * c[axis], i.e. w + sign * c[axis] >= 0.
    for (int axis = 0; axis < 3; ++axis) {
        for (const double sign : {-1.0, 1.0}) {
            bool allBeyond = true;
            for (int corner = 0; corner < 8 && allBeyond; ++corner) {
                const double v[4] = {(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                                     (corner & 4) ? box.max[2] : box.min[2], 1.0};
                double distance = 0, room = 0;
                for (int k = 0; k < 4; ++k) {
                    distance += (clip[k * 4 + 3] + sign * clip[k * 4 + axis]) * v[k];
                    room += (bound[k * 4 + 3] + bound[k * 4 + axis]) * std::fabs(v[k]);
                }
                allBeyond = distance < -kRoundingRoom * room;
            }
            if (allBeyond) return true;
        }
    }
    return false;
}

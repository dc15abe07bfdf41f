// Boxes against the view volume: a box that reaches the volume by a hair is kept, one that
// misses it by a hair is reported outside. The planes are worked out by hand from the
// projections below.

#include <gtest/gtest.h>

#include "render/view_volume.h"

namespace {

// gluPerspective(90, 1, 1, 10), column-major: x' = x, y' = y, z' = -11/9 z - 20/9, w = -z.
// So at depth z (negative) the volume holds |x|, |y| <= -z, and -10 <= z <= -1.
const float kPerspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -11.0f / 9, -1, 0, 0, -20.0f / 9, 0};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct BoxCase {
    const char* what;
    ObjectBox box;
    bool outside;
};

TEST(ViewVolume, BoxesJustInsideAndJustOutsideEachPlaneOfAPerspective) {
    // Slabs from z = -5 to -4: the side planes there run from |x| = 4 to |x| = 5.
    const BoxCase cases[] = {
        {"right, reaching x = 4.99 at z = -5", {{4.99, -1, -5}, {6, 1, -4}}, false},
        {"right, touching x = 5 at z = -5", {{5, -1, -5}, {6, 1, -4}}, false},
        {"right, from x = 5.01", {{5.01, -1, -5}, {6, 1, -4}}, true},
        {"left, reaching x = -4.99", {{-6, -1, -5}, {-4.99, 1, -4}}, false},
        {"left, up to x = -5.01", {{-6, -1, -5}, {-5.01, 1, -4}}, true},
        {"top, reaching y = 4.99", {{-1, 4.99, -5}, {1, 6, -4}}, false},
        {"top, from y = 5.01", {{-1, 5.01, -5}, {1, 6, -4}}, true},
        {"bottom, up to y = -5.01", {{-1, -6, -5}, {1, -5.01, -4}}, true},
        {"near, reaching z = -1.01", {{-0.1, -0.1, -1.01}, {0.1, 0.1, -0.5}}, false},
        {"near, nearer than z = -0.99", {{-0.1, -0.1, -0.99}, {0.1, 0.1, -0.5}}, true},
        {"behind the eye", {{-1, -1, 1}, {1, 1, 2}}, true},
        {"far, reaching z = -9.99", {{-1, -1, -12}, {1, 1, -9.99}}, false},
        {"far, beyond z = -10.01", {{-1, -1, -12}, {1, 1, -10.01}}, true},
        {"wider than the view on both sides", {{-20, -0.1, -5}, {20, 0.1, -4}}, false},
    };
    for (const BoxCase& c : cases)
        EXPECT_EQ(boxOutsideViewVolume(kPerspective, kIdentity, c.box), c.outside) << c.what;
}

TEST(ViewVolume, TheModelviewPlacesTheBox) {
    // Turned 90 degrees about z (x -> y) and moved 5 back: object x becomes eye y, so a box
    // at object x from 5.01 lies above the top plane, one from 4.99 reaches into the view.
    const float turnedBack[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    EXPECT_TRUE(boxOutsideViewVolume(kPerspective, turnedBack, {{5.01, -1, 0}, {6, 1, 0}}));
    EXPECT_FALSE(boxOutsideViewVolume(kPerspective, turnedBack, {{4.99, -1, 0}, {6, 1, 0}}));
    // Object y becomes eye -x: a box at object y from 5.01 lies beyond the left plane.
    EXPECT_TRUE(boxOutsideViewVolume(kPerspective, turnedBack, {{-1, 5.01, 0}, {1, 6, 0}}));
    // With an orthographic volume ([-1, 1] on each axis) the same rules hold without w.
    EXPECT_TRUE(boxOutsideViewVolume(kIdentity, kIdentity, {{1.001, -1, -1}, {2, 1, 1}}));
    EXPECT_FALSE(boxOutsideViewVolume(kIdentity, kIdentity, {{0.999, -1, -1}, {2, 1, 1}}));
    EXPECT_TRUE(boxOutsideViewVolume(kIdentity, kIdentity, {{-0.5, -0.5, 1.001}, {0.5, 0.5, 2}}));
}

}  // namespace

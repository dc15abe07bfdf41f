/*
 * Checks the vector and matrix arithmetic and the random generator by exact or near-exact results.
 * A vector carries a tag beside its coordinates: 0 counts as undefined, 1 marks an ordinary result
 * and 2 one that normalize has handled, and later calls act on the tag rather than on the values.
 * Tests build their own vectors, matrices and generators; the generator behind reseedRandom is
 * shared, so tests that read it reseed it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "math/matrix4.h"
#include "math/random.h"
#include "common/vec3.h"

namespace {

Vec3 tagged(int tag, double x, double y, double z) {
    Vec3 v(x, y, z);
    v.tag = tag;
    return v;
}

TEST(Vec3, UndefinedOperandGivesZeroWithTagOne) {
    const Vec3 a(1, 2, 3);
    const Vec3 undefined = tagged(0, 4, 5, 6);
    // The undefined operand stands on either side of the call. Its coordinates are nonzero, so
    // ignoring the tag would show: add would give (5, 7, 9). The zero result has tag 1, so later
    // operations treat it as an ordinary vector.
    for (const Vec3& r : {a.add(undefined), undefined.sub(a), a.cross(undefined), undefined.scale(2.0)}) {
        EXPECT_EQ(r.tag, 1);
        EXPECT_EQ(r.x, 0.0);
        EXPECT_EQ(r.y, 0.0);
        EXPECT_EQ(r.z, 0.0);
    }
}

TEST(Vec3, NormalizeRules) {
    Vec3 v(3, 0, 4);
    v.normalize();
    EXPECT_EQ(v.tag, 2);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    Vec3 again = v;
    again.normalize();
    EXPECT_EQ(again.x, v.x);

    // Tag 2 does not promise unit length: a vector too short to normalize becomes zero and still
    // gets it.
    for (double tiny : {1e-9, 0.0}) {
        Vec3 t(tiny, 0, 0);
        t.normalize();
        EXPECT_EQ(t.tag, 2);
        EXPECT_EQ(t.x, 0.0);
    }

    Vec3 undefined = tagged(0, 3, 0, 4);
    undefined.normalize();
    EXPECT_EQ(undefined.tag, 0);
    EXPECT_EQ(undefined.x, 3.0);
}

TEST(Vec3, ScaleKeepsUnitTagSoNormalizeLeavesLength) {
    Vec3 unit(0, 1, 0);
    unit.normalize();
    // The tag is carried over by scale, so normalize takes the vector for finished and leaves its
    // length at 3.
    Vec3 three = unit.scale(3.0);
    EXPECT_EQ(three.tag, 2);
    three.normalize();
    EXPECT_DOUBLE_EQ(three.y, 3.0);
}

TEST(Vec3, CrossAndAliasedFreeForm) {
    Vec3 a(1, 0, 0), b(0, 1, 0);
    Vec3 c = a.cross(b);
    EXPECT_EQ(c.z, 1.0);
    // The free form may write into one of its operands.
    cross(a, b, a);
    EXPECT_EQ(a.x, 0.0);
    // Storing x before computing z would lose a.x = 1 and give 0 here instead of 1 * 1 - 0 * 0 =
    // 1.
    EXPECT_EQ(a.z, 1.0);
}

TEST(Vec3, FreeFormsReturnTheResultSoCallsChain) {
    const Vec3 a(1, 2, 3), b(4, 5, 6);
    Vec3 r1, r2;
    EXPECT_EQ(add(a, b, r1), &r1);
    // r1 is (5, 7, 9) and r2 becomes (10, 14, 18); sub then reads r2 while writing its result
    // there.
    const Vec3* chained = sub(*scale(r1, 2.0, r2), a, r2);  // (a + b) * 2 - a
    EXPECT_EQ(chained, &r2);
    EXPECT_EQ(r2.x, 9.0);
    EXPECT_EQ(r2.y, 12.0);
    EXPECT_EQ(r2.z, 15.0);
    EXPECT_EQ(r2.tag, 1);
}

TEST(Matrix4, RotationIdentityLeavesOtherElements) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = 100 + i;
    m.setRotationXYZ(0, 0, 0);
    const double expected3x3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int idx[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m.m[idx[k]], expected3x3[k]);
    for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(m.m[i], 100 + i);
}

TEST(Matrix4, RotationOrderIsZThenYThenX) {
    // Rotating x by 90° about z gives y; then 90° about x turns y into z.
    Matrix4 m;
    // setRotationXYZ writes only the upper 3x3, so the other seven elements must be set
    // separately.
    m.setIdentity();
    m.setRotationXYZ(1.5707963267948966, 0, 1.5707963267948966);
    // In the opposite order the turn about x would leave (1, 0, 0) alone and the result would be
    // y.
    const Vec3 r = m.transform(Vec3(1, 0, 0));
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    EXPECT_NEAR(r.y, 0.0, 1e-12);
    EXPECT_NEAR(r.z, 1.0, 1e-12);
}

TEST(Matrix4, ScaledAndTransformTags) {
    Matrix4 m;
    m.setIdentity();
    Matrix4 twice;
    scaled(m, 2.0, twice);
    EXPECT_EQ(twice.m[15], 2.0);
    // transform uses the coordinates despite tag 0, and does not divide by m[15]: z is 3 * 2 = 6,
    // not 3.
    const Vec3 r = twice.transform(tagged(0, 1, 2, 3));
    EXPECT_EQ(r.tag, 1);
    EXPECT_EQ(r.z, 6.0);
}

TEST(Vec3, NormalizeThresholdIsOneHundredMillionth) {
    struct Case {
        double length;
        bool zeroed;
    };
    // At length 1.5e-8 each component is about 0.87e-8, so a threshold applied per axis would
    // wrongly zero it.
    for (const Case k : {Case{2e-8, false}, Case{1.5e-8, false}, Case{0.9e-8, true}, Case{1e-12, true}}) {
        // Spread over all three axes so the squared sum is what is compared.
        const double c = k.length / std::sqrt(3.0);
        Vec3 v(c, -c, c);
        v.normalize();
        EXPECT_EQ(v.tag, 2);
        const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        EXPECT_NEAR(len, k.zeroed ? 0.0 : 1.0, 1e-12) << k.length;
    }
}

TEST(Matrix4, RotationIsTheProductOfTheAxisRotations) {
    // Rx(a)·Ry(b)·Rz(c) multiplied out here from the three axis matrices.
    auto product = [](const double A[9], const double B[9], double out[9]) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
    };
    const double angles[][3] = {{0.3, -1.1, 2.0}, {1.5, 0.2, -0.7}, {-2.9, 2.4, 0.05}};
    for (const auto& g : angles) {
        const double a = g[0], b = g[1], c = g[2];
        const double rx[9] = {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
        const double ry[9] = {std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b)};
        const double rz[9] = {std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1};
        double xy[9], xyz[9];
        product(rx, ry, xy);
        product(xy, rz, xyz);
        Matrix4 m;
        m.setRotationXYZ(a, b, c);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) EXPECT_NEAR(m.m[4 * r + col], xyz[3 * r + col], 1e-15);
    }
}

TEST(ShowRandom, MatchesTheClassicSequence) {
    // The first draws of the C runtime's generator after srand(1) and srand(1000).
    ShowRandom g;
    g.seed(1);
    EXPECT_EQ(g.next(), 41);
    EXPECT_EQ(g.next(), 18467);
    EXPECT_EQ(g.next(), 6334);
    g.seed(1000);
    EXPECT_EQ(g.next(), 3304);
    // The fraction is dropped, so the shared generator starts from seed 1 and repeats the 41
    // above.
    reseedRandom(1.9);
    EXPECT_EQ(randomInt(), 41);
}

TEST(ShowRandom, ReseedTakesTheIntegerPartModulo2To32) {
    struct Case {
        double value;
        uint32_t seed;
    };
    // -1.5 truncates to -1 and wraps to 2^32 - 1. A direct cast to uint32_t would be undefined for
    // the negative, too large and NaN values.
    for (const Case k : {Case{35000.99, 35000}, Case{-1.5, 0xFFFFFFFFu}, Case{4294967296.0 + 7.0, 7},
                         Case{1e30, 0}, Case{NAN, 0}}) {
        reseedRandom(k.value);
        EXPECT_EQ(showRandom().state, k.seed) << k.value;
    }
}

// Both ends can occur, so scaling a draw by n and truncating can yield n itself, one past the last
// index.
TEST(ShowRandom, UnitDrawIncludesOne) {
    ShowRandom g;
    double lo = 1, hi = 0;
    for (int k = 0; k < 200000; ++k) {
        const double r = g.next01();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 1.0);
}

}  // namespace

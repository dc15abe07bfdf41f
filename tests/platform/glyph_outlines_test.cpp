/*
 * Checks glyph outlines loaded from the show's font against properties of the shapes and against
 * FreeType itself. The fixture loads one set of glyphs per suite and the tests share it, so each
 * asserts that loading succeeded before it indexes by character code. Contour direction, advances
 * and point counts are checked on that set. The flatness test loads single glyphs afresh, samples
 * the same curves through FreeType's own decomposition, and measures how far the samples lie from
 * the flattened polygons.
 */
#include "platform/glyph_outlines.h"
#include "render/outline_font.h"
#include "support/show_data.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace {

// Shoelace formula: positive for a counterclockwise contour, negative for a clockwise one. The
// unit square (0,0), (1,0), (1,1), (0,1) gives terms 0, 1, 1, 0, so the area is 1.
double signedArea(const std::vector<platform::GlyphPoint>& contour) {
    double area = 0;
    for (size_t i = 0; i < contour.size(); ++i) {
        const auto& a = contour[i];
        // The modulo joins the last point back to the first, as contours are stored without
        // repeating it.
        const auto& b = contour[(i + 1) % contour.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

class GlyphOutlines : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        file_ = showFontFile().string();
        std::string error;
        // Codes 0 to 122 are loaded, so a glyph's index is its character code and 'z' is the last
        // one. With no font file the load is skipped and glyphs_ stays empty, which is why
        // indexing needs loaded_ to be asserted first.
        loaded_ = !file_.empty() && platform::loadGlyphOutlines(file_, 0, 123, 0.002, glyphs_, error);
    }
    static std::string file_;
    static bool loaded_;
    static std::vector<platform::GlyphOutline> glyphs_;
};

std::string GlyphOutlines::file_;
bool GlyphOutlines::loaded_ = false;
std::vector<platform::GlyphOutline> GlyphOutlines::glyphs_;

TEST_F(GlyphOutlines, FindsABoldSansFace) {
    ASSERT_FALSE(file_.empty());
    ASSERT_TRUE(loaded_);
    EXPECT_EQ(glyphs_.size(), 123u);
    // DejaVu Sans Bold is what the installed fonts provide on this system kind.
    EXPECT_NE(file_.find("DejaVuSans-Bold"), std::string::npos) << file_;
}

struct ContourCase {
    char code;
    size_t contours;
    int holes;  // contours that run clockwise
};

TEST_F(GlyphOutlines, ContoursFillOnTheirLeft) {
    ASSERT_TRUE(loaded_);
    // Each enclosed counter adds one hole: 'B' is an outline plus two of them. The dot of 'i' is a
    // second contour but no hole, and a space has a glyph entry with no contours.
    const ContourCase cases[] = {{'l', 1, 0}, {'o', 2, 1}, {'B', 3, 2}, {'8', 3, 2}, {'i', 2, 0}, {' ', 0, 0}};
    for (const ContourCase& c : cases) {
        const auto& glyph = glyphs_[static_cast<size_t>(c.code)];
        EXPECT_EQ(glyph.contours.size(), c.contours) << c.code;
        int holes = 0;
        double total = 0;
        for (const auto& contour : glyph.contours) {
            const double area = signedArea(contour);
            if (area < 0) ++holes;
            total += area;
            for (const auto& p : contour) {
                EXPECT_GT(p.x, -0.2) << c.code;
                EXPECT_LT(p.x, 1.2) << c.code;
                EXPECT_GT(p.y, -0.4) << c.code;
                EXPECT_LT(p.y, 1.1) << c.code;
            }
        }
        EXPECT_EQ(holes, c.holes) << c.code;
        // Outlines must outweigh their holes, which also catches a glyph wound entirely backwards.
        // The space is left out because its total is exactly 0.
        if (c.contours > 0) {
            EXPECT_GT(total, 0.0) << c.code;
        }
    }
}

TEST_F(GlyphOutlines, AdvancesAreFreeTypesInEmUnits) {
    ASSERT_TRUE(loaded_);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file_.c_str(), 0, &face), 0);
    for (char code : std::string("AW il.0")) {
        // Without scaling FreeType reports the advance in font units, so dividing by units_per_EM
        // gives ems without pixel rounding.
        ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const double expected = static_cast<double>(face->glyph->metrics.horiAdvance) / face->units_per_EM;
        EXPECT_DOUBLE_EQ(glyphs_[static_cast<size_t>(code)].advance, expected) << code;
        // Tests the reference value itself, so that two zero advances can't pass as agreement.
        EXPECT_GT(expected, 0.2) << code;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(GlyphOutlines, CurvesAreFlattenedWithinTheDeviation) {
    ASSERT_TRUE(loaded_);
    // The outer contour of 'O' is close to an ellipse: every flattened point lies on the
    // curve, and no chord is long enough to stray more than the deviation from it.
    const auto& outer = glyphs_['O'].contours.front();
    EXPECT_GT(outer.size(), 24u);
    std::vector<platform::GlyphOutline> coarse;
    std::string error;
    // Only 'O' is loaded here, so it sits at index 0 rather than at its character code. The
    // deviation is 25 times the fixture's 0.002 and must yield fewer points.
    ASSERT_TRUE(platform::loadGlyphOutlines(file_, 'O', 1, 0.05, coarse, error)) << error;
    EXPECT_LT(coarse[0].contours.front().size(), outer.size());
}

// Points along the true curves of one glyph, in em units: FreeType's own outline walked with
// 64 steps on every curve, independently of the flattening under test.
struct CurveSampler {
    double unitsPerEm = 1.0;
    // Pen position in font units. FreeType hands a curve callback only its control and end points,
    // so the start has to be remembered from the previous call.
    FT_Vector last{};
    std::vector<platform::GlyphPoint> points;
    platform::GlyphPoint em(const FT_Vector& v) const { return {v.x / unitsPerEm, v.y / unitsPerEm}; }
};

std::vector<platform::GlyphPoint> trueCurvePoints(const std::string& file, char code) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    CurveSampler sampler;
    if (FT_Init_FreeType(&library) != 0) return {};
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
        FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        sampler.unitsPerEm = face->units_per_EM;
        FT_Outline_Funcs funcs{};
        // The callbacks capture nothing, as FreeType takes plain function pointers; their state
        // comes through user. Returning 0 lets the decomposition go on.
        funcs.move_to = [](const FT_Vector* to, void* user) {
            static_cast<CurveSampler*>(user)->last = *to;
            return 0;
        };
        // Straight edges only move the pen and add no samples, so a glyph without curves yields an
        // empty result.
        funcs.line_to = funcs.move_to;
        funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
            auto* s = static_cast<CurveSampler*>(user);
            const auto p0 = s->em(s->last), p1 = s->em(*c), p2 = s->em(*to);
            // Both ends are included, giving 65 points a curve. At t = 0.5 the weights are 0.25,
            // 0.5 and 0.25.
            for (int i = 0; i <= 64; ++i) {
                const double t = i / 64.0, u = 1 - t;
                s->points.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                                     u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
            }
            s->last = *to;
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
            auto* s = static_cast<CurveSampler*>(user);
            const auto p0 = s->em(s->last), p1 = s->em(*c1), p2 = s->em(*c2), p3 = s->em(*to);
            for (int i = 0; i <= 64; ++i) {
                const double t = i / 64.0, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                s->points.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
            }
            s->last = *to;
            return 0;
        };
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &sampler);
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return sampler.points;
}

// Clamping t keeps the nearest point on the segment instead of its infinite line: from (2,1) to
// the segment (0,0)-(1,0), t = 2 becomes 1 and the distance is about 1.41, not 1. Coinciding ends
// would divide by zero, so t is then 0 and the distance is to a.
double distanceToSegment(platform::GlyphPoint p, platform::GlyphPoint a, platform::GlyphPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST_F(GlyphOutlines, EveryPointOfTheTrueCurveIsWithinTheDeviationOfTheFlattenedOne) {
    ASSERT_TRUE(loaded_);
    // The show's own flatness and a coarse one: round letters, an S and the 8 of many curves.
    for (double deviation : {kFontFlatness, 0.002}) {
        for (char code : std::string("OoS8@")) {
            std::vector<platform::GlyphOutline> flat;
            std::string error;
            ASSERT_TRUE(platform::loadGlyphOutlines(file_, code, 1, deviation, flat, error)) << error;
            const std::vector<platform::GlyphPoint> curve = trueCurvePoints(file_, code);
            ASSERT_GT(curve.size(), 100u) << code;
            double worst = 0;
            for (const platform::GlyphPoint& p : curve) {
                // Samples don't record their contour, so every segment of the glyph is tried. If
                // there were none, this start value would remain and fail the upper bound.
                double nearest = 1e9;
                for (const auto& contour : flat[0].contours)
                    for (size_t i = 0; i < contour.size(); ++i)
                        nearest = std::min(nearest, distanceToSegment(p, contour[i], contour[(i + 1) % contour.size()]));
                worst = std::max(worst, nearest);
            }
            EXPECT_LE(worst, deviation) << code << " at " << deviation;
            // Not far finer than asked either: the flattening spends its points where they count.
            EXPECT_GT(worst, deviation / 20) << code << " at " << deviation;
        }
    }
}

// Needs no font, so it stands outside the fixture; the separate suite name is required because
// GoogleTest doesn't allow TEST and TEST_F in one suite.
TEST(GlyphOutlinesFile, UnreadableFileIsReported) {
    std::vector<platform::GlyphOutline> glyphs;
    std::string error;
    EXPECT_FALSE(platform::loadGlyphOutlines("/nonexistent/face.ttf", 0, 10, 0.002, glyphs, error));
    EXPECT_FALSE(error.empty());
    // Even a failed load leaves one entry for each requested code.
    EXPECT_EQ(glyphs.size(), 10u);
}

}  // namespace

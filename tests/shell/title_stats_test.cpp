#include "shell/title_stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TitleCase {
    double x, y, time, fps, aux;
    const char* text;  // up to the first zero byte
};

// The whole buffer: the text, then zero bytes to the end (spaces stop at column 86).
void expectLine(const TitleCase& c) {
    const TitleStatsLine line = formatTitleStats(c.x, c.y, c.time, c.fps, c.aux);
    const size_t length = std::strlen(c.text);
    ASSERT_LT(length, line.size());
    EXPECT_EQ(std::string(line.data(), length), c.text);
    for (size_t i = length; i < line.size(); ++i) ASSERT_EQ(line[i], '\0') << "byte " << i;
}

TEST(TitleStats, ExactBytes) {
    const TitleCase cases[] = {
        // Everything short: the spaces run to column 86, "Aux:" 0 leaves one of them.
        {0, 2.25, 191.15, 0.1, 0,
         "X: 0                Y: 2.25             Time:191.15         Fps:0.1             Aux:0 "},
        // Six significant digits; the "Aux:" number runs over column 86 into the zero bytes.
        {1.5, -2.25, 12.3456789, 59.94, 100.0,
         "X: 1.5              Y: -2.25            Time:12.3457        Fps:59.94           Aux:100"},
        // The longest numbers %g writes fill their gaps up to the next label, and the last
        // one ends at column 96, inside the buffer.
        {-123456789.0, -1.23456789e-100, -9.87654321e+200, 1e21, -1.23456789e+100,
         "X: -1.23457e+08     Y: -1.23457e-100    Time:-9.87654e+200  Fps:1e+21           Aux:-1.23457e+100"},
    };
    for (const TitleCase& c : cases) expectLine(c);
}

TEST(TitleStats, LabelsSitAtTheirColumns) {
    const TitleStatsLine line = formatTitleStats(-1e-300, -1e-300, -1e-300, -1e-300, -1e-300);
    EXPECT_EQ(std::string(line.data() + 0, 2), "X:");
    EXPECT_EQ(std::string(line.data() + 20, 2), "Y:");
    EXPECT_EQ(std::string(line.data() + 40, 5), "Time:");
    EXPECT_EQ(std::string(line.data() + 60, 4), "Fps:");
    EXPECT_EQ(std::string(line.data() + 80, 4), "Aux:");
    EXPECT_EQ(line.back(), '\0');
}

}  // namespace

#include "platform/error_lines.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char* text;
    size_t lines;
    const char* expected;
};

// What an encoder's stderr looks like: progress refreshed in place with \r, Windows line ends,
// blank lines, and a last line without its end.
TEST(ErrorLines, KeepTheLastLinesAsTheTerminalShowedThem) {
    const LinesCase cases[] = {
        {"one\ntwo\nthree\n", 2, "two\nthree\n"},
        {"frame=1\rframe=2\rframe=3\ndone\n", 5, "frame=3\ndone\n"},
        {"cannot write\r\nError closing file\r\n", 5, "cannot write\nError closing file\n"},
        {"size=1\rsize=2\r\nend", 5, "size=2\nend\n"},
        {"\n\nonly\n\n", 5, "only\n"},
        {"", 3, ""},
        {"a\nb\n", 0, ""},
    };
    for (const LinesCase& c : cases) EXPECT_EQ(lastLines(c.text, c.lines), c.expected) << "text: " << c.text;
}

}  // namespace

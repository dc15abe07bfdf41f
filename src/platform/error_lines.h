#pragma once
// The last lines a program wrote to stderr, as a person would read them on a terminal.

#include <cstddef>
#include <string>

// The last `lines` non-empty lines of text. A line that was refreshed in place with \r keeps
// only what it said last; a \r before the \n (Windows line ends) is dropped.
std::string lastLines(const std::string& text, size_t lines);

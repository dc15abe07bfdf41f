/*
 * Splits text at \n into a list of cleaned, non-empty lines and joins the last ones again, each
 * ended by \n.
 */
#include "platform/error_lines.h"

#include <vector>

std::string lastLines(const std::string& text, size_t lines) {
    std::vector<std::string> kept;
    std::string line;
    auto flush = [&] {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        // For 10%\r20%\r the trailing \r is gone by now, so 20% is left and not an empty line.
        const size_t cr = line.rfind('\r');
        if (cr != std::string::npos) line.erase(0, cr + 1);
        if (!line.empty()) kept.push_back(line);
        line.clear();
    };
    for (char c : text) {
        if (c == '\n')
            flush();
        else
            line += c;
    }
    flush();
    std::string result;
    for (size_t i = kept.size() > lines ? kept.size() - lines : 0; i < kept.size(); ++i) result += kept[i] + "\n";
    return result;
}

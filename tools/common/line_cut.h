// Lines for a person to read: a status line, a log line or a message is shown up to a limit and
// the rest only counted ("... (20971480 more)"), so a 10 MB key in a file cannot become a 10 MB
// line on a terminal or in the window.
#pragma once

#include <cstddef>
#include <string>

namespace tools {

constexpr std::size_t kLineLimit = 500;

// `text` whole when it is at most `limit` bytes long; else its first `limit` bytes (never half a
// UTF-8 character) and "... (N more)".
inline std::string cutLine(const std::string& text, std::size_t limit = kLineLimit) {
    if (text.size() <= limit) return text;
    std::size_t keep = limit;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;  // a continuation byte
    return text.substr(0, keep) + "... (" + std::to_string(text.size() - keep) + " more)";
}

}  // namespace tools

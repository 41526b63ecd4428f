/*
 * Turns a frame rate written as a fraction, a decimal or a whole number into a reduced fraction,
 * building it in a local so that the caller's rate changes only on success.
 */
#include "media/frame_rate.h"

#include <cctype>
#include <numeric>

namespace tools {

namespace {

// Digits only, at most 12 of them, so products of two stay inside 64 bits.
bool parseDigits(const std::string& text, int64_t* value) {
    if (text.empty() || text.size() > 12) return false;
    *value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        *value = *value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

bool parseFrameRate(const std::string& text, FrameRate* rate) {
    FrameRate r;
    const std::size_t slash = text.find('/');
    const std::size_t dot = text.find('.');
    if (slash != std::string::npos) {
        if (!parseDigits(text.substr(0, slash), &r.num) || !parseDigits(text.substr(slash + 1), &r.den)) return false;
    } else if (dot != std::string::npos) {
        const std::string whole = text.substr(0, dot), fraction = text.substr(dot + 1);
        int64_t w = 0, f = 0;
        // ".5" passes with a whole part of 0, but "5." fails because parseDigits refuses empty
        // text. Six decimals at most keep w * r.den below 10^18.
        if ((!whole.empty() && !parseDigits(whole, &w)) || !parseDigits(fraction, &f) || fraction.size() > 6)
            return false;
        r.den = 1;
        for (std::size_t i = 0; i < fraction.size(); ++i) r.den *= 10;
        // "29.97" gives 29 * 100 + 97 = 2997 over 100.
        r.num = w * r.den + f;
    } else if (!parseDigits(text, &r.num)) {
        return false;
    }
    // This must come before the gcd: for "0/0" the gcd is 0 and the divisions would fail.
    if (r.num <= 0 || r.den <= 0) return false;
    const int64_t g = std::gcd(r.num, r.den);
    r.num /= g;
    r.den /= g;
    if (r.value() < 0.01 || r.value() > 1000.0) return false;
    *rate = r;
    return true;
}

}  // namespace tools

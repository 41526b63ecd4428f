// The plugin's one way of reporting failures: a line in the host's log.
#pragma once

#include <cstdarg>

namespace fx {

// Formats one printf-style line (at most 1023 characters, cut silently) and hands it to the host
// log. Every line starts with the maker prefix "Ovrin". Dropped when the host installed no log.
void logf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace fx

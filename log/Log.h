// The plugin's one way of reporting failures: a line in the host's log.
#pragma once

#include <cstdarg>

namespace fx {

// Formats one printf-style line (at most 1023 characters, cut silently) and hands it to the host
// log; dropped when the host installed no log. logf adds nothing to the line: the maker prefix
// "Ovrin" that every line starts with is written by the caller, at the start of its format
// ("Ovrin shader '%s' (%s) compile failed: %s"). A new line must carry it the same way.
void logf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace fx

// The host log. SetLogCallback passes a bare function without a user pointer, so the lines of every
// module that got callback() land in one process-wide, mutex-guarded list.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <string>
#include <vector>

namespace host {

class LogSink {
public:
    static FFLogFn callback();                // the function to hand to SetLogCallback
    static std::vector<std::string> lines();  // a copy of every line received since the last clear()
    // The lines received since the last take() or clear(), moved out: a host that runs for hours
    // reads a chatty module's log this way, keeping no copy of it here.
    static std::vector<std::string> take();
    static void clear();
};

}  // namespace host

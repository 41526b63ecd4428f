#include "ffgl/FFGLHostLog.h"

#include "ffgl/FFGLExport.h"

namespace {

// The one process-wide pointer to the host's log function; every instance of the module shares
// it. Written by SetLogCallback, read on the render thread whenever a line is written.
FFLogFn gHostLogFunction = nullptr;

}  // namespace

namespace ffgl {

void hostLog(const char* line) {
    FFLogFn log = gHostLogFunction;
    if (line != nullptr && log != nullptr) log(line);
}

}  // namespace ffgl

FF_EXPORT void FF_CALL SetLogCallback(FFLogFn log) {
    gHostLogFunction = log;
}

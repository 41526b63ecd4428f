#include "ffgl/FFGLHostLog.h"

#include "ffgl/FFGLExport.h"

#include <atomic>

namespace {

// The one process-wide pointer to the host's log function; every instance of the module shares
// it. Written by SetLogCallback, read whenever a line is written, possibly on several host threads
// at once: hence atomic.
std::atomic<FFLogFn> gHostLogFunction{nullptr};

}  // namespace

namespace ffgl {

void hostLog(const char* line) {
    const FFLogFn log = gHostLogFunction.load(std::memory_order_acquire);
    if (line != nullptr && log != nullptr) log(line);
}

}  // namespace ffgl

FF_EXPORT void FF_CALL SetLogCallback(FFLogFn log) { gHostLogFunction.store(log, std::memory_order_release); }

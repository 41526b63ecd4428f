// The host's log function, as installed through the exported SetLogCallback.
#pragma once

#include "ffgl/FFGLTypes.h"

namespace ffgl {

// Passes one line to the host's log function; does nothing when the host installed none or the
// line is null.
void hostLog(const char* line);

}  // namespace ffgl

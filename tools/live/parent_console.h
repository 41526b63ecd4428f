// Where the window's log lines go on Windows. glintary-live.exe is a GUI program, so started from
// Explorer it opens no console window of its own. Started from a console (by `glintary live`,
// which waits for it), it writes to that console; standard output or error redirected to a file
// or a pipe stay where they were sent. Elsewhere nothing needs doing.
#pragma once

namespace live {

#ifdef _WIN32
void useParentConsole();
#else
inline void useParentConsole() {}
#endif

}  // namespace live

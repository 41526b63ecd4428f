// The host log as the GL toolkit tests see it: every line fx::logf writes is kept in order.
#pragma once

#include <string>
#include <vector>

namespace gltest {

// Lines written since the last clear.
std::vector<std::string>& loggedLines();

inline void clearLog() { loggedLines().clear(); }

}  // namespace gltest

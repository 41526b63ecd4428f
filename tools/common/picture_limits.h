// The largest side of a picture the tools make or read: beyond any GL texture limit a host offers.
// --size, picture inputs and a session's view are all held to it.
#pragma once

namespace tools {

constexpr int kMaxPictureSide = 16384;

}  // namespace tools

// Reading an input file without ever waiting on it: the file is opened without blocking and looked
// at before a byte is read, so a FIFO, a device or a folder given where a file belongs is refused in
// one line instead of stopping the program, and a file larger than its reader takes is refused
// before it is read. No option of the tools takes a stream.
#pragma once

#include <cstddef>
#include <string>

namespace tools {

// The most a JSON document (a preset, a session) may hold: far beyond any real one.
constexpr std::size_t kMaxJsonBytes = std::size_t(64) << 20;

// True when `path` is a regular file that can be opened for reading; else false and *why ("it is a
// FIFO, not a file", "No such file or directory").
bool checkInputFile(const std::string& path, std::string* why);

// Reads the whole regular file `path`, of at most `limit` bytes, into *bytes. False and *why
// otherwise (as checkInputFile, or "it holds 70000000 bytes; at most 67108864 are read").
bool readFileWhole(const std::string& path, std::size_t limit, std::string* bytes, std::string* why);

}  // namespace tools

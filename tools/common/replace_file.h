// Writing an output file so that nothing is lost and nothing faked: the bytes go into a temporary
// file beside the output, every write checked, then flushed to the disk, and the finished file
// takes the output's place in one step, so a reader never sees half a file and a full disk leaves
// the old file as it was. A symbolic link is followed and its target replaced (the link stays). A
// device, FIFO or socket is never replaced: it takes the bytes straight through.
#pragma once

#include <string>

namespace tools {

// Where an output's bytes go.
struct OutputPlace {
    std::string path;     // the file written: the output itself, or the final target of its links
    bool stream = false;  // a device, FIFO or socket: written straight through, never replaced
    std::string kind;     // for a stream: "a FIFO", "a device", "a socket"
};

// Finds where `path` writes. False and *why for a place that takes no output (a folder, a loop of
// links).
bool findOutputPlace(const std::string& path, OutputPlace* place, std::string* why);

// Moves `temporary` over `path`, replacing a file already there. False and *why (the system's
// reason) on failure; `temporary` is then left for the caller to remove.
bool replaceFile(const std::string& temporary, const std::string& path, std::string* why);

// Writes `bytes` as the whole of `path` as the comment at the top says. False and *why (the
// system's reason, "No space left on device") when it cannot; nothing is then left behind and
// the old file is byte for byte as it was.
bool writeFileWhole(const std::string& path, const std::string& bytes, std::string* why);

// Flushes a finished file's data to the disk. False and *why when the disk refuses it.
bool syncFile(const std::string& path, std::string* why);

}  // namespace tools

// Bounded reading of a file a user names (a module): every read is checked against the file's size
// before it is made, since offsets and sizes come from the file itself and may be anything.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace host {

class FileBytes {
public:
    explicit FileBytes(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const std::streamoff end = in_.tellg();
            size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
    }
    bool isOpen() const { return static_cast<bool>(in_); }
    uint64_t size() const { return size_; }

    // Reads count bytes at offset; false when they are not all inside the file.
    bool read(uint64_t offset, void* out, uint64_t count) {
        if (offset > size_ || count > size_ - offset) return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<uint64_t>(in_.gcount()) == count;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

}  // namespace host

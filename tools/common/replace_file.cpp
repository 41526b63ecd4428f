#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace tools {

namespace {

#if !defined(_WIN32)
constexpr int kMaxLinks = 40;  // as the system's own path lookup allows

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of `bytes` to `fd`; false with errno set on the first write the system refuses.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a device, FIFO or socket for writing without waiting: a FIFO that no program reads is
// refused at once (rather than waiting for a reader), then writes block as usual.
int openStream(const OutputPlace& place, std::string* why) {
    if (place.kind == "a socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (place.path.size() >= sizeof address.sun_path) {
            *why = "the socket's name is too long";
            return -1;
        }
        std::memcpy(address.sun_path, place.path.c_str(), place.path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        *why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    const int fd = ::open(place.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ENXIO ? std::string("no program reads from it") : std::strerror(errno);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
#endif

}  // namespace

bool findOutputPlace(const std::string& path, OutputPlace* place, std::string* why) {
    *place = OutputPlace{path, false, ""};
#if !defined(_WIN32)
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *why = "it is a folder";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // Opened by the name given: the system follows its links, also those of /dev/stdout.
            place->stream = true;
            place->kind = S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
            return true;
        }
    }
    // A regular file, or none yet: the file at the end of the links is the one replaced.
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(place->path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        if (hops == kMaxLinks) {
            *why = "too many levels of symbolic links";
            return false;
        }
        std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(place->path.c_str(), &target[0], target.size());
        if (n < 0) {
            *why = std::strerror(errno);
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        place->path = target.rfind('/', 0) == 0 ? target : folderOf(place->path) + "/" + target;
    }
#endif
    return true;
}

bool replaceFile(const std::string& temporary, const std::string& path, std::string* why) {
#if defined(_WIN32)
    // std::rename refuses to replace an existing file on Windows; MoveFileEx can.
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD code = GetLastError();
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    *why = text[0] != '\0' ? text : "Windows error " + std::to_string(code);
    while (!why->empty() && (why->back() == '\n' || why->back() == '\r' || why->back() == ' ')) why->pop_back();
    return false;
#else
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    *why = std::strerror(errno);
    return false;
#endif
}

bool writeFileWhole(const std::string& path, const std::string& bytes, std::string* why) {
#if defined(_WIN32)
    const std::string temporary = path + ".partial-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (out) out.flush();
        if (!out) {
            *why = std::strerror(errno);
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (replaceFile(temporary, path, why)) return true;
    std::remove(temporary.c_str());
    return false;
#else
    OutputPlace place;
    if (!findOutputPlace(path, &place, why)) return false;
    if (place.stream) {
        const int fd = openStream(place, why);
        if (fd < 0) return false;
        const bool written = writeAll(fd, bytes);
        if (!written) *why = std::strerror(errno);
        ::close(fd);
        return written;
    }
    const std::string temporary = place.path + ".partial-" + std::to_string(getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    // Each step's failure is the disk's answer: a full disk often shows only at fsync or close.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) *why = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        *why = std::strerror(errno);
    }
    if (ok && replaceFile(temporary, place.path, why)) return true;
    ::unlink(temporary.c_str());
    return false;
#endif
}

bool syncFile(const std::string& path, std::string* why) {
#if defined(_WIN32)
    (void)path;
    (void)why;
    return true;  // MoveFileEx writes through
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (!ok) *why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return ok;
#endif
}

}  // namespace tools

/*
 * Opens a path, checks with fstat that the descriptor is a regular file, and only then reads. Both
 * public functions go through openRegular, which returns an open descriptor that the caller must
 * close, or -1 with *why set and nothing left open. Because the check is made on the open
 * descriptor, the file examined is the one read, even if the path is replaced meanwhile.
 */
#include "common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if !defined(O_NONBLOCK)
#define O_NONBLOCK 0  // Windows: its files do not block on open
#endif
#if !defined(O_CLOEXEC)
#define O_CLOEXEC 0
#endif
#if !defined(O_BINARY)
// On Windows a text-mode read would turn CR LF into LF and stop at a Ctrl-Z byte.
#define O_BINARY 0
#endif

namespace tools {

namespace {

// What a path that is not a regular file is, for the one line.
std::string notAFile(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
#if defined(S_ISFIFO)
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a file";
#endif
#if defined(S_ISSOCK)
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
#endif
    return "it is a device, not a file";
}

// Opened without waiting (a FIFO with no writer would block a plain open), then looked at.
int openRegular(const std::string& path, struct stat* st, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, st) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        *why = notAFile(*st);
        ::close(fd);
        return -1;
    }
#if defined(F_GETFL)
    // Only the open needed the flag; the reads in readFileWhole then run in ordinary blocking
    // mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#endif
    return fd;
}

}  // namespace

bool checkInputFile(const std::string& path, std::string* why) {
    struct stat st {};
    const int fd = openRegular(path, &st, why);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool readFileWhole(const std::string& path, std::size_t limit, std::string* bytes, std::string* why) {
    struct stat st {};
    const int fd = openRegular(path, &st, why);
    if (fd < 0) return false;
    // Refused before *bytes is touched. A file of exactly `limit` bytes passes.
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        *why = "it holds " + std::to_string(static_cast<long long>(st.st_size)) + " bytes; at most " +
               std::to_string(limit) + " are read";
        ::close(fd);
        return false;
    }
    bytes->clear();
    bytes->reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Checked before appending, so *bytes never grows past `limit`. After a failure in this
        // loop it holds only part of the file.
        if (bytes->size() + static_cast<std::size_t>(n) > limit) {  // it grew while being read
            *why = "it holds more than " + std::to_string(limit) + " bytes; at most that many are read";
            ::close(fd);
            return false;
        }
        bytes->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace tools

// POSIX only (posix_spawn, pipes, waitpid): left out of builds for other systems.
//
// A child process started without a shell, with its standard streams wired as asked. The pipes
// the parent keeps are close-on-exec, so no other child inherits them and each child sees the end
// of its input when the parent closes it. The object owns the process: the destructor closes the
// pipes, kills the child if it is still running and always reaps it, so no zombie is left behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tools {

// How the child ends, as waitpid reports it.
struct ExitStatus {
    bool exited = false;  // true: normal exit with `code`; false: killed by `signal`
    int code = 0;
    int signal = 0;

    bool success() const { return exited && code == 0; }
    // "exit code 1", "killed by signal 25 (File size limit exceeded)"
    std::string describe() const;
};

class ChildProcess {
public:
    // What one of the child's standard streams is connected to.
    enum class Stream {
        Inherit,  // the parent's own
        Pipe,     // a pipe to the parent (stdin: the parent writes; stdout: the parent reads)
        Null,     // /dev/null
        Capture,  // stderr only: an anonymous temporary file, read with capturedError()
    };
    struct Wiring {
        Stream in = Stream::Null, out = Stream::Null, err = Stream::Capture;
        int errFd = -1;  // when >= 0, stderr goes to this descriptor instead (e.g. a terminal)
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0], looked up on PATH when it has no slash, with default signal dispositions
    // and an empty signal mask whatever the parent has set. False and *error ("'ffmpeg' was not
    // found on PATH") when it cannot be started.
    bool start(const std::vector<std::string>& argv, const Wiring& wiring, std::string* error);

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    int stdinFd() const { return in_; }
    int stdoutFd() const { return out_; }

    // Writes all of `size` bytes to the child's stdin. False with *error when the child stopped
    // reading (EPIPE: it exited or closed its input) or on any other write error. EINTR is
    // retried unless stop() (when given) says to give up.
    bool writeAll(const void* data, std::size_t size, std::string* error, bool (*stop)() = nullptr);
    // Reads up to `size` bytes from the child's stdout, as many as come before its end. Returns
    // the byte count (less than size only at the end of the output), -1 on a read error.
    long readFull(void* data, std::size_t size, bool (*stop)() = nullptr);

    // Bytes written to the child's stdin that it has not read yet (0 when stdin is not a pipe).
    long unreadInput() const;
    void closeStdin();
    void closeStdout();
    // Sends a signal if the child has not been reaped yet.
    void signal(int sig);
    // Waits for the child (retrying EINTR) and reaps it; later calls return the same status.
    ExitStatus wait();
    // Reaps the child if it has ended, without blocking; true when it has.
    bool poll();
    // True once the child has ended, without reaping it (its process id stays reserved).
    bool hasEnded() const;
    // Closes the pipes, kills the child with SIGKILL unless already reaped, and reaps it.
    void kill();

    // The last lines of what the child wrote to a captured stderr (at most `maxBytes`), without
    // trailing blank lines.
    std::string capturedError(std::size_t maxBytes = 2000) const;
    // The last non-empty line of the captured stderr, or "".
    std::string lastErrorLine() const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitStatus status_;
    int in_ = -1, out_ = -1, errFile_ = -1;
};

}  // namespace tools

// Child processes, in one place for every program of the project: a check process whose crash
// its parent reports (runCollectingOutput), ffmpeg fed and read through pipes (ChildProcess, POSIX
// only), a program that takes over from this one (runInPlace), and the quoting a Windows command
// line needs. POSIX: posix_spawn and waitpid (posix_child_process.cpp); Windows: CreateProcess and
// the process exit code (win32_child_process.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// How a process that was run to its end ended, and what it wrote to stdout.
struct ProcessOutcome {
    bool started = false;
    std::string startError;       // why it could not be started
    std::string output;           // everything it wrote to stdout
    bool exitedNormally = false;  // it called exit (any code); false: a signal, an exception, a timeout
    int exitCode = 0;
    bool timedOut = false;  // still running after a time limit, and killed
    bool silent = false;    // of them: killed because it wrote nothing for ProcessLimits::silentSeconds
    double seconds = 0.0;   // how long it ran
    // "exit code 1", "killed by signal 11 (Segmentation fault)", "exception 0xC0000005 (access
    // violation)", "still running after 300 s (killed)", "nothing written for 150 s (killed)".
    std::string ending;
};

// When such a process is stopped. One that goes on writing is still working, however slowly;
// one that writes nothing for a long while has hung.
struct ProcessLimits {
    ProcessLimits(double total, double silent = 0.0) : totalSeconds(total), silentSeconds(silent) {}  // NOLINT
    double totalSeconds;   // killed after this long in all
    double silentSeconds;  // > 0: killed after this long without a byte written
};

// Runs argv[0] (a path) with the arguments, stdin and stderr on the null device, and returns when
// it has ended or a limit has passed (then it is killed).
ProcessOutcome runCollectingOutput(const std::vector<std::string>& argv, const ProcessLimits& limits);

// Called first thing in a process whose crashes its parent reports: a crash must end it at once,
// without writing a core file and without a crash debugger that waits for someone to click
// (Windows, Wine). Returns a stream on the process's original stdout (binary on Windows); from
// then on whatever else is written to stdout (a chatty module's printf) goes to stderr.
std::FILE* prepareExpendableProcess();

// Whether this process's standard error is a terminal.
bool stderrIsTerminal();

// Runs `program` (a path) with `args` in place of this process: POSIX replaces the process
// (returns only on failure), Windows runs it, waits and returns its exit code. -1 and *error when
// it cannot be run.
int runInPlace(const std::string& program, const std::vector<std::string>& args, std::string* error);

// One argument of a Windows command line, quoted so that the C runtime's parser gives it back
// unchanged (a path with spaces stays one argument). Plain text, the same on every platform.
std::string quoteArgument(const std::string& argument);

}  // namespace host

#ifndef _WIN32
#include <sys/types.h>

namespace host {

// How a ChildProcess ends, as waitpid reports it.
struct ExitStatus {
    bool exited = false;  // true: normal exit with `code`; false: killed by `signal`
    int code = 0;
    int signal = 0;

    bool success() const { return exited && code == 0; }
    // "exit code 1", "killed by signal 25 (File size limit exceeded)"
    std::string describe() const;
};

// POSIX only. A child process started without a shell, with its standard streams wired as asked.
// The pipes the parent keeps are close-on-exec, so no other child inherits them and each child sees
// the end of its input when the parent closes it. The object owns the process: the destructor
// closes the pipes, kills the child if it is still running and always reaps it, so no zombie is
// left behind.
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

}  // namespace host
#endif

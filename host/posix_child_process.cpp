// Child processes on POSIX: posix_spawn, pipes, poll and waitpid.
#include "host/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

extern char** environ;

namespace host {

namespace {

// Resets the descriptor to -1, so a second close does nothing and cannot hit a number the system
// has since given to another file.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// An unlinked temporary file, close-on-exec: the child's stderr goes there, so the child never
// blocks on a full pipe that nobody reads while the parent is busy with frames.
int anonymousFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/glintary-stderr-XXXXXX";
    // mkostemp writes the chosen name into pattern, so unlink gets the real one. The unlinked file
    // lives until its last descriptor closes, and a later crash leaves nothing in the folder.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) unlink(pattern.c_str());
    return fd;
}

}  // namespace

std::string ExitStatus::describe() const {
    if (exited) return "exit code " + std::to_string(code);
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

ChildProcess::~ChildProcess() { kill(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        kill();
        // With its pid and descriptors set to -1, other's destructor finds nothing to kill or
        // close, so the child has one owner.
        pid_ = std::exchange(other.pid_, -1);
        reaped_ = other.reaped_;
        status_ = other.status_;
        in_ = std::exchange(other.in_, -1);
        out_ = std::exchange(other.out_, -1);
        errFile_ = std::exchange(other.errFile_, -1);
    }
    return *this;
}

// Ends a child from an earlier start first. error must not be null. Stdin or stdout set to neither
// Pipe nor Null gets no file action, so the child inherits the parent's.
bool ChildProcess::start(const std::vector<std::string>& argv, const Wiring& wiring, std::string* error) {
    kill();
    reaped_ = false;
    status_ = ExitStatus{};
    if (argv.empty()) {
        *error = "no program to start";
        return false;
    }
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    int nullFd = -1;
    auto cleanup = [&] {
        for (int* fd : {&inPipe[0], &inPipe[1], &outPipe[0], &outPipe[1], &nullFd}) closeFd(*fd);
        closeFd(errFile_);
    };
    // The error number comes in as an argument and the text is built before cleanup(), whose close
    // calls may change errno.
    auto failWith = [&](const std::string& what, int code) {
        *error = what + ": " + std::strerror(code);
        cleanup();
        return false;
    };
    if (wiring.in == Stream::Pipe && pipe2(inPipe, O_CLOEXEC) != 0) return failWith("cannot create a pipe", errno);
    if (wiring.out == Stream::Pipe && pipe2(outPipe, O_CLOEXEC) != 0) return failWith("cannot create a pipe", errno);
    // One read-write descriptor serves all the Null streams. An errFd from the caller outranks
    // err, so it needs neither /dev/null nor a temporary file.
    if ((wiring.in == Stream::Null || wiring.out == Stream::Null || (wiring.err == Stream::Null && wiring.errFd < 0)) &&
        (nullFd = open("/dev/null", O_RDWR | O_CLOEXEC)) < 0)
        return failWith("cannot open /dev/null", errno);
    if (wiring.err == Stream::Capture && wiring.errFd < 0 && (errFile_ = anonymousFile()) < 0)
        return failWith("cannot create a temporary file", errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto 0, 1, 2 clears close-on-exec on the copies, so exactly these reach the child.
    if (wiring.in == Stream::Pipe) posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    if (wiring.in == Stream::Null) posix_spawn_file_actions_adddup2(&actions, nullFd, 0);
    if (wiring.out == Stream::Pipe) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    if (wiring.out == Stream::Null) posix_spawn_file_actions_adddup2(&actions, nullFd, 1);
    if (wiring.errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, wiring.errFd, 2);
    else if (wiring.err == Stream::Capture)
        posix_spawn_file_actions_adddup2(&actions, errFile_, 2);
    else if (wiring.err == Stream::Null)
        posix_spawn_file_actions_adddup2(&actions, nullFd, 2);

    // The parent may ignore SIGPIPE and block SIGINT; the child starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, empty;
    // Ignored signals stay ignored across exec and the signal mask is inherited, so both are reset
    // explicitly. The attributes count only because the flags below name them.
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGXFSZ}) sigaddset(&defaults, sig);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns the error number instead of setting errno. It searches PATH only for a
    // name without a slash, so the message mentions PATH only then.
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        if (spawned == ENOENT)
            *error = "'" + argv[0] + "' was not found" + (argv[0].find('/') == std::string::npos ? " on PATH" : "");
        else
            *error = "cannot start '" + argv[0] + "': " + std::strerror(spawned);
        cleanup();
        return false;
    }
    pid_ = pid;
    // Keep only the parent's ends.
    closeFd(inPipe[0]);
    // If the parent kept this copy of the write end, reading out_ would never reach end of file,
    // even after the child had ended.
    closeFd(outPipe[1]);
    closeFd(nullFd);
    in_ = inPipe[1];
    out_ = outPipe[0];
    return true;
}

// Loops because a pipe may take only part of the data at a time. stop is asked only when a signal
// interrupts a write before any byte went through; without it, or when it answers false, the write
// is retried. EPIPE can be reported only while the process ignores or blocks SIGPIPE, which would
// otherwise end it.
bool ChildProcess::writeAll(const void* data, std::size_t size, std::string* error, bool (*stop)()) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (in_ < 0) {
            *error = "its input is closed";
            return false;
        }
        const ssize_t n = write(in_, p, size);
        if (n < 0) {
            if (errno == EINTR && !(stop && stop())) continue;
            *error = errno == EPIPE ? "it stopped reading its input" : std::strerror(errno);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Returns fewer bytes than asked when the output ends early: 60 of 100 if the child stops there, 0
// if it had nothing left. A read error or an accepted stop gives -1, and the bytes already read
// are not counted.
long ChildProcess::readFull(void* data, std::size_t size, bool (*stop)()) {
    char* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size && out_ >= 0) {
        const ssize_t n = read(out_, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR && !(stop && stop())) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long ChildProcess::unreadInput() const {
    int bytes = 0;
    // Linux answers FIONREAD on either end of a pipe with what it holds.
    if (in_ < 0 || ioctl(in_, FIONREAD, &bytes) != 0) return 0;
    return bytes;
}

// The child reads end of file once it has used up what the pipe still holds.
void ChildProcess::closeStdin() { closeFd(in_); }
void ChildProcess::closeStdout() { closeFd(out_); }

void ChildProcess::signal(int sig) {
    // After the child is reaped the system may give its id to another process, so no signal is
    // sent then.
    if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

// Blocks until the child ends, so a child stuck on a full stdout pipe must be read from, or the
// pipe closed, first. A child can be reaped only once; later calls return the stored status.
ExitStatus ChildProcess::wait() {
    if (pid_ <= 0 || reaped_) return status_;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    reaped_ = true;
    if (got == pid_) {
        status_.exited = WIFEXITED(status);
        status_.code = status_.exited ? WEXITSTATUS(status) : 0;
        status_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return status_;
}

bool ChildProcess::poll() {
    if (pid_ <= 0 || reaped_) return true;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got != pid_) return false;
    reaped_ = true;
    status_.exited = WIFEXITED(status);
    status_.code = status_.exited ? WEXITSTATUS(status) : 0;
    status_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

bool ChildProcess::hasEnded() const {
    if (pid_ <= 0 || reaped_) return true;
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, so wait() or poll() can still collect its status.
    // waitid also returns 0 when nothing has ended, with si_pid left at 0, hence the comparison.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

// Waiting after SIGKILL keeps the child from staying behind as a zombie. The stored status
// survives, but errFile_ is closed, so capturedError() has to be called before this.
void ChildProcess::kill() {
    closeFd(in_);
    closeFd(out_);
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    closeFd(errFile_);
    pid_ = -1;
}

std::string ChildProcess::capturedError(std::size_t maxBytes) const {
    if (errFile_ < 0) return "";
    struct stat info;
    if (fstat(errFile_, &info) != 0 || info.st_size <= 0) return "";
    const off_t size = info.st_size;
    // Keeps the tail, where the last message is: with 10000 bytes written and maxBytes 4096,
    // reading starts at 5904.
    const off_t from = size > static_cast<off_t>(maxBytes) ? size - static_cast<off_t>(maxBytes) : 0;
    std::string text(static_cast<std::size_t>(size - from), '\0');
    // The child's stderr is a duplicate of this descriptor and shares its file position. pread
    // leaves that position alone; seeking back to read would make the child overwrite its earlier
    // text.
    const ssize_t n = pread(errFile_, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string ChildProcess::lastErrorLine() const {
    const std::string text = capturedError();
    const std::size_t newline = text.find_last_of('\n');
    std::string line = newline == std::string::npos ? text : text.substr(newline + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

ProcessOutcome runCollectingOutput(const std::vector<std::string>& argv, const ProcessLimits& limits) {
    ProcessOutcome outcome;
    ChildProcess child;
    ChildProcess::Wiring wiring;
    wiring.in = ChildProcess::Stream::Null;
    wiring.out = ChildProcess::Stream::Pipe;
    wiring.err = ChildProcess::Stream::Null;
    if (!child.start(argv, wiring, &outcome.startError)) return outcome;
    outcome.started = true;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        start + std::chrono::milliseconds(static_cast<long long>(limits.totalSeconds * 1000.0));
    const auto silence = std::chrono::milliseconds(static_cast<long long>(limits.silentSeconds * 1000.0));
    Clock::time_point lastOutput = start;
    auto stop = [&](bool silent) {
        child.kill();
        outcome.timedOut = true;
        outcome.silent = silent;
        outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        outcome.ending =
            silent
                ? "nothing written for " + std::to_string(static_cast<long long>(limits.silentSeconds)) + " s (killed)"
                : "still running after " + std::to_string(static_cast<long long>(limits.totalSeconds)) + " s (killed)";
        return outcome;
    };
    char buffer[4096];
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return stop(false);
        // A silentSeconds of 0 or less turns this limit off.
        if (limits.silentSeconds > 0.0 && now - lastOutput >= silence) return stop(true);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd fd{child.stdoutFd(), POLLIN, 0};
        // Waits at most a second, so the silence limit is looked at again even when no output
        // comes: with 300 ms left it waits up to 300, with 5000 left up to 1000. A timeout or an
        // interrupting signal goes back to the clock checks.
        const int ready = poll(&fd, 1, static_cast<int>(left < 1000 ? left : 1000));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = read(child.stdoutFd(), buffer, sizeof buffer);
        if (n > 0) {
            outcome.output.append(buffer, static_cast<size_t>(n));
            lastOutput = Clock::now();
        } else if (n == 0 || errno != EINTR) {
            break;  // end of its output: it has ended or is about to
        }
    }
    // The output has ended; a child that closed stdout but goes on running still gets its time limit.
    while (!child.poll()) {
        // Only the total limit applies from here on, checked about every 10 ms.
        if (Clock::now() >= deadline) return stop(false);
        usleep(10 * 1000);
    }
    const ExitStatus status = child.wait();
    outcome.exitedNormally = status.exited;
    outcome.exitCode = status.code;
    outcome.ending = status.describe();
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::FILE* prepareExpendableProcess() {
    // A crashing check process of a large plugin would otherwise write a core file of hundreds of
    // megabytes (the driver's heaps) for every crash the validator provokes.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    // Flushed before the switch, or text still buffered would come out on standard error.
    std::fflush(stdout);
    // Takes the lowest free descriptor from 3 up, clear of the standard three, and keeps it from
    // programs started later.
    const int probeFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (probeFd < 0) return stdout;
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::FILE* probe = fdopen(probeFd, "w");
    return probe != nullptr ? probe : stdout;
}

// On success this process becomes the program under the same id, with no PATH search. Destructors
// do not run and buffered stdio output is lost, so flush it before calling.
int runInPlace(const std::string& program, const std::vector<std::string>& args, std::string* error) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());  // returns only on failure
    *error = std::strerror(errno);
    return -1;
}

}  // namespace host

/*
 * Runs a child process with its standard output on a pipe and gathers that output under two
 * limits, one on the whole run and one on silence. The parent reads until the output ends, then
 * waits for the process itself, since a closed pipe does not prove that the child is gone. A
 * failed start, a kill at a limit and an ordinary end all fill the same outcome record. The last
 * function works on the child's side and keeps the probe stream apart from other text printed to
 * stdout.
 */
#include "check_process.h"

#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace validate {

ProcessOutcome runCheckProcess(const std::vector<std::string>& argv, const ProcessLimits& limits) {
    ProcessOutcome outcome;
    tools::ChildProcess child;
    tools::ChildProcess::Wiring wiring;
    wiring.in = tools::ChildProcess::Stream::Null;
    wiring.out = tools::ChildProcess::Stream::Pipe;
    wiring.err = tools::ChildProcess::Stream::Null;
    if (!child.start(argv, wiring, &outcome.startError)) return outcome;
    outcome.started = true;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        start + std::chrono::milliseconds(static_cast<long long>(limits.totalSeconds * 1000.0));
    // Fractions are cut to whole milliseconds: 0.5 s becomes 500 ms. A silence limit of 0 or less
    // switches that test off in the loop.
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
        if (limits.silentSeconds > 0.0 && now - lastOutput >= silence) return stop(true);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd fd{child.stdoutFd(), POLLIN, 0};
        // Waiting at most a second per round brings the loop back to both limits even when the
        // child writes nothing; with 300 ms left it waits 300.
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
        if (Clock::now() >= deadline) return stop(false);
        usleep(10 * 1000);
    }
    const tools::ExitStatus status = child.wait();
    outcome.exitedNormally = status.exited;
    outcome.exitCode = status.code;
    outcome.ending = status.describe();
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::FILE* prepareCheckProcess() {
    // A crashing check process of a large plugin would otherwise write a core file of hundreds of
    // megabytes (the driver's heaps) for every crash the validator provokes.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    std::fflush(stdout);
    // The copy gets descriptor 3 or higher, so it cannot take a standard stream's place. Stdout
    // then points at stderr, which keeps a stray printf out of the probe lines.
    const int probeFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (probeFd < 0) return stdout;
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::FILE* probe = fdopen(probeFd, "w");
    return probe != nullptr ? probe : stdout;
}

}  // namespace validate

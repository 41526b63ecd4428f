#include "check_process.h"

#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace validate {

ProcessOutcome runCheckProcess(const std::vector<std::string>& argv, double timeoutSeconds) {
    ProcessOutcome outcome;
    tools::ChildProcess child;
    tools::ChildProcess::Wiring wiring;
    wiring.in = tools::ChildProcess::Stream::Null;
    wiring.out = tools::ChildProcess::Stream::Pipe;
    wiring.err = tools::ChildProcess::Stream::Null;
    if (!child.start(argv, wiring, &outcome.startError)) return outcome;
    outcome.started = true;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000.0));
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            outcome.timedOut = true;
            break;
        }
        pollfd fd{child.stdoutFd(), POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left < 1000 ? left : 1000));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = read(child.stdoutFd(), buffer, sizeof buffer);
        if (n > 0) {
            outcome.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;  // end of its output: it has ended or is about to
        }
    }
    if (outcome.timedOut) {
        child.kill();
        outcome.ending =
            "still running after " + std::to_string(static_cast<long long>(timeoutSeconds)) + " s (killed)";
        return outcome;
    }
    // The output has ended; a child that closed stdout but goes on running still gets its time limit.
    while (!child.poll()) {
        if (Clock::now() >= deadline) {
            child.kill();
            outcome.timedOut = true;
            outcome.ending =
                "still running after " + std::to_string(static_cast<long long>(timeoutSeconds)) + " s (killed)";
            return outcome;
        }
        usleep(10 * 1000);
    }
    const tools::ExitStatus status = child.wait();
    outcome.exitedNormally = status.exited;
    outcome.exitCode = status.code;
    outcome.ending = status.describe();
    return outcome;
}

std::FILE* prepareCheckProcess() {
    // A crashing check process of a large plugin would otherwise write a core file of hundreds of
    // megabytes (the driver's heaps) for every crash the validator provokes.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    std::fflush(stdout);
    const int probeFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (probeFd < 0) return stdout;
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::FILE* probe = fdopen(probeFd, "w");
    return probe != nullptr ? probe : stdout;
}

}  // namespace validate

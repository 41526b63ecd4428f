// The validator runs its checks in child processes: a check that crashes the plugin ends only its
// child, and the parent reports the crash instead of dying with it. This is the platform part of
// that: start a program, collect what it writes to stdout, wait a bounded time, and say how it
// ended (POSIX: posix_spawn and waitpid; Windows: CreateProcess and the process exit code).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace validate {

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

// When a check process is stopped. One that goes on writing is still working, however slowly;
// one that writes nothing for a long while has hung.
struct ProcessLimits {
    ProcessLimits(double total, double silent = 0.0) : totalSeconds(total), silentSeconds(silent) {}  // NOLINT
    double totalSeconds;   // killed after this long in all
    double silentSeconds;  // > 0: killed after this long without a byte written
};

// Runs argv[0] (a path) with the arguments, stdin and stderr on the null device, and returns when
// it has ended or a limit has passed (then it is killed).
ProcessOutcome runCheckProcess(const std::vector<std::string>& argv, const ProcessLimits& limits);

// Whether the validator's standard error is a terminal (its progress line is then redrawn in place).
bool stderrIsTerminal();

// Called first thing in a check process: a crash must end it at once, without writing a core file
// and without a crash debugger that waits for someone to click (Windows, Wine). Returns the stream
// for the probe lines, the process's original stdout; from then on whatever else is written to
// stdout (a chatty plugin's printf) goes to stderr, so it cannot tear a probe line apart.
std::FILE* prepareCheckProcess();

#ifdef _WIN32
// One argument of a Windows command line, quoted so that the C runtime's parser gives it back
// unchanged (a path with spaces stays one argument).
std::string quoteArgument(const std::string& argument);
#endif

}  // namespace validate

// Child processes on Windows: CreateProcess, an inheritable pipe and the process exit code.
#include "host/child_process.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace host {
namespace {

std::string describeExitCode(DWORD code) {
    char text[96];
    if (code >= 0xC0000000u) {
        const char* name = code == 0xC0000005u   ? " (access violation)"
                           : code == 0xC00000FDu ? " (stack overflow)"
                           : code == 0xC0000409u ? " (stack buffer overrun)"
                           : code == 0xC000001Du ? " (illegal instruction)"
                           : code == 0xC0000094u ? " (integer division by zero)"
                                                 : "";
        std::snprintf(text, sizeof text, "exception 0x%08lX%s", static_cast<unsigned long>(code), name);
    } else {
        std::snprintf(text, sizeof text, "exit code %lu", static_cast<unsigned long>(code));
    }
    return text;
}

// Ends the process with the exception code as its exit code: no debugger is started (Wine would
// otherwise launch its crash debugger and wait) and no error box waits for a click.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* pointers) {
    const DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0xC0000001u;
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

ProcessOutcome runCollectingOutput(const std::vector<std::string>& argv, const ProcessLimits& limits) {
    ProcessOutcome outcome;
    std::string commandLine;
    for (const std::string& argument : argv) commandLine += (commandLine.empty() ? "" : " ") + quoteArgument(argument);

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        outcome.startError = "cannot create a pipe (error " + std::to_string(GetLastError()) + ")";
        return outcome;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // only the write end goes to the child
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = writeEnd;
    startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');
    const BOOL created = CreateProcessA(argv.empty() ? nullptr : argv[0].c_str(), mutableLine.data(), nullptr, nullptr,
                                        TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    const DWORD startFailure = created ? 0 : GetLastError();  // before CloseHandle sets its own
    CloseHandle(writeEnd);  // the child holds its own copy; ours would keep the pipe from ending
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!created) {
        outcome.startError = "cannot start " + (argv.empty() ? std::string("(nothing)") : argv[0]) + " (error " +
                             std::to_string(startFailure) + ")";
        CloseHandle(readEnd);
        return outcome;
    }
    outcome.started = true;
    CloseHandle(process.hThread);

    // Reads until the pipe ends, which happens when the child (and anything it started) has gone.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::atomic<long long> lastOutputMs{0};  // since start
    std::thread reader([&] {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            outcome.output.append(buffer, n);
            lastOutputMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        }
    });
    // Waits in slices of a second: a child that writes nothing for limits.silentSeconds has hung.
    for (;;) {
        if (WaitForSingleObject(process.hProcess, 1000) == WAIT_OBJECT_0) break;
        const long long nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const bool silent = limits.silentSeconds > 0.0 && nowMs - lastOutputMs.load() >= limits.silentSeconds * 1000.0;
        if (!silent && nowMs < limits.totalSeconds * 1000.0) continue;
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        outcome.timedOut = true;
        outcome.silent = silent;
        outcome.ending =
            silent
                ? "nothing written for " + std::to_string(static_cast<long long>(limits.silentSeconds)) + " s (killed)"
                : "still running after " + std::to_string(static_cast<long long>(limits.totalSeconds)) + " s (killed)";
        break;
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    reader.join();
    CloseHandle(readEnd);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (!outcome.timedOut) {
        outcome.exitedNormally = code < 0xC0000000u;
        outcome.exitCode = static_cast<int>(code);
        outcome.ending = describeExitCode(code);
    }
    return outcome;
}

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::FILE* prepareExpendableProcess() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);

    std::fflush(stdout);
    const int probeFd = _dup(_fileno(stdout));
    if (probeFd < 0) return stdout;
    _setmode(probeFd, _O_BINARY);  // "\n", not "\r\n"
    _dup2(_fileno(stderr), _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));  // for plugins that WriteFile
    std::FILE* probe = _fdopen(probeFd, "wb");
    return probe != nullptr ? probe : stdout;
}

int runInPlace(const std::string& program, const std::vector<std::string>& args, std::string* error) {
    // _spawnv joins the arguments with spaces into one command line: each is quoted, so that a
    // path with spaces stays one argument.
    std::vector<std::string> words{quoteArgument(program)};
    for (const std::string& a : args) words.push_back(quoteArgument(a));
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const intptr_t code = _spawnv(_P_WAIT, program.c_str(), argv.data());
    if (code != -1) return static_cast<int>(code);
    error->clear();
    return -1;
}

}  // namespace host

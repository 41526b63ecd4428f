// The crash reporter on Windows: a vectored exception handler that answers only the exceptions
// that end a process (an access violation, an illegal instruction, ...) raised during a module
// call; every other exception (C++ throws, debugger notices) goes on as before.
#include "host/module_crash.h"

#include "host/abnormal_exit.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace host {

namespace {

const char* gProgram = "glintary";

const char* fatalCause(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "exception 0xC0000005, access violation";
    case EXCEPTION_IN_PAGE_ERROR: return "exception 0xC0000006, in-page error";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "exception 0xC000001D, illegal instruction";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "exception 0xC000008C, array bounds exceeded";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "exception 0xC0000094, integer division by zero";
    case EXCEPTION_PRIV_INSTRUCTION: return "exception 0xC0000096, privileged instruction";
    case EXCEPTION_STACK_OVERFLOW: return "exception 0xC00000FD, stack overflow";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "exception 0x80000002, misaligned data";
    default: return nullptr;
    }
}

LONG CALLBACK onException(EXCEPTION_POINTERS* exception) {
    const char* cause = fatalCause(exception->ExceptionRecord->ExceptionCode);
    const int64_t call = moduleCallInProgress();
    if (cause == nullptr || call == kNoModuleCall) return EXCEPTION_CONTINUE_SEARCH;
    char line[256];
    const size_t length = moduleCrashLine(line, sizeof line, gProgram, cause, call);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    cleanUpForAbnormalExit();  // partial outputs and module copies, which no destructor will remove now
    // Not ExitProcess: that would run the crashed module's detach code.
    TerminateProcess(GetCurrentProcess(), 1);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void reportModuleCrashes(const char* program) {
    gProgram = program;
    AddVectoredExceptionHandler(1, onException);
}

}  // namespace host

// What a process must not leave behind when it ends without unwinding its stack: a crash in a
// module (the crash reporter), or a signal while a module never returns from its call (the
// tools' interrupt watcher, after its grace period). Its child processes are killed and reaped,
// its partial output files and module copies removed. Registrations live in fixed tables of
// slots, so that a signal handler reads them without locking or allocating; each registration
// is an object that takes itself out when the owner has dealt with the thing in the ordinary way.
#pragma once

#include <string>

namespace host {

// A file, or the files of a folder whose names start with a prefix, to remove on an abnormal exit.
class RemovedOnAbnormalExit {
public:
    // The file `path`.
    explicit RemovedOnAbnormalExit(const std::string& path);
    // Every file in `folder` whose name starts with `prefix` ("" for all of them), then the folder
    // itself when `removeFolder`.
    RemovedOnAbnormalExit(const std::string& folder, const std::string& prefix, bool removeFolder);
    ~RemovedOnAbnormalExit();  // takes the registration out; the owner removes the files itself
    RemovedOnAbnormalExit(const RemovedOnAbnormalExit&) = delete;
    RemovedOnAbnormalExit& operator=(const RemovedOnAbnormalExit&) = delete;

private:
    int slot_ = -1;  // -1: the table was full (the files are then left, as before)
};

// A child process to kill with SIGKILL and reap on an abnormal exit (POSIX; ignored elsewhere),
// and with `onInterrupt` also as soon as an interrupt comes (a render's ffmpeg, whose output is
// then discarded; not a recording the live window finishes as it closes). A child must be taken
// out before it is reaped, so that its process id cannot be reused by a stranger while it is
// registered.
class KilledOnAbnormalExit {
public:
    KilledOnAbnormalExit(long pid, bool onInterrupt);
    ~KilledOnAbnormalExit();
    KilledOnAbnormalExit(const KilledOnAbnormalExit&) = delete;
    KilledOnAbnormalExit& operator=(const KilledOnAbnormalExit&) = delete;
    void release();  // taken out now, before the owner reaps the child

private:
    int slot_ = -1;
};

// Sends SIGKILL to every child registered `onInterrupt` (without reaping it): ends whatever a
// thread is blocked in with them. Async-signal-safe.
void killChildrenForInterrupt();
// Kills and reaps the registered children, then removes the registered files. Async-signal-safe
// on POSIX; call it just before _exit.
void cleanUpForAbnormalExit();

}  // namespace host

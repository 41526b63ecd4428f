// The platform-independent half of the abnormal-exit cleanup: the tables of registrations. The
// platform halves (posix_abnormal_exit.cpp, win32_abnormal_exit.cpp) remove files and end children.
#include "host/abnormal_exit.h"

#include <atomic>
#include <cstring>

#include "host/abnormal_exit_platform.h"

namespace host {

namespace {

// A slot is free (0), being filled or emptied (1, skipped by the cleanup), or registered (2).
constexpr int kFree = 0, kBusy = 1, kRegistered = 2;

struct FileSlot {
    std::atomic<int> state{kFree};
    char path[4096];   // the file, or the folder
    char prefix[256];  // for a folder: the names to remove start with this
    bool folder;
    bool removeFolder;
};
struct ChildSlot {
    std::atomic<int> state{kFree};
    long pid;
    bool onInterrupt;
};

// Enough for a render's output and inputs and the live window's copies and recording.
FileSlot gFiles[32];
ChildSlot gChildren[32];

template <typename Slot, std::size_t N>
int claim(Slot (&slots)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kBusy)) return static_cast<int>(i);
    }
    return -1;
}

template <typename Slot, std::size_t N>
void release(Slot (&slots)[N], int* slot) {
    if (*slot < 0) return;
    slots[*slot].state.store(kBusy);
    slots[*slot].state.store(kFree);
    *slot = -1;
}

int registerFile(const std::string& path, const std::string& prefix, bool folder, bool removeFolder) {
    if (path.size() >= sizeof FileSlot::path || prefix.size() >= sizeof FileSlot::prefix) return -1;
    const int slot = claim(gFiles);
    if (slot < 0) return -1;
    FileSlot& s = gFiles[slot];
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    std::memcpy(s.prefix, prefix.c_str(), prefix.size() + 1);
    s.folder = folder;
    s.removeFolder = removeFolder;
    s.state.store(kRegistered);
    return slot;
}

}  // namespace

RemovedOnAbnormalExit::RemovedOnAbnormalExit(const std::string& path) : slot_(registerFile(path, "", false, false)) {}

RemovedOnAbnormalExit::RemovedOnAbnormalExit(const std::string& folder, const std::string& prefix, bool removeFolder)
    : slot_(registerFile(folder, prefix, true, removeFolder)) {}

RemovedOnAbnormalExit::~RemovedOnAbnormalExit() { release(gFiles, &slot_); }

KilledOnAbnormalExit::KilledOnAbnormalExit(long pid, bool onInterrupt) : slot_(claim(gChildren)) {
    if (slot_ < 0) return;
    gChildren[slot_].pid = pid;
    gChildren[slot_].onInterrupt = onInterrupt;
    gChildren[slot_].state.store(kRegistered);
}

KilledOnAbnormalExit::~KilledOnAbnormalExit() { release(); }

void KilledOnAbnormalExit::release() { host::release(gChildren, &slot_); }

void killChildrenForInterrupt() {
    for (ChildSlot& s : gChildren)
        if (s.state.load() == kRegistered && s.onInterrupt) platform::killChild(s.pid);
}

void cleanUpForAbnormalExit() {
    // The children first: an encoder still running could write a file again after its removal.
    for (ChildSlot& s : gChildren)
        if (s.state.load() == kRegistered) {
            platform::killChild(s.pid);
            platform::reapChild(s.pid);
        }
    for (FileSlot& s : gFiles) {
        if (s.state.load() != kRegistered) continue;
        if (s.folder)
            platform::removeFilesIn(s.path, s.prefix, s.removeFolder);
        else
            platform::removeFile(s.path);
    }
}

}  // namespace host

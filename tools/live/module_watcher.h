// --watch: notices when the module file changes (a rebuild), waits until it has stopped changing,
// checks it (host::moduleFileProblem: a file cut short would crash the loader) and copies it to a
// fresh temporary name for loading. The copy matters twice: the loader hands back an already
// loaded path's old image, and Windows locks a loaded DLL against the rebuild. Copies are named
// glintary-live-<process id>-..., so that copies left by a run that was killed can be told from
// those of a run still going, and removed.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/abnormal_exit.h"

namespace live {

class ModuleWatcher {
public:
    // Also removes the copies of earlier runs whose process is gone.
    explicit ModuleWatcher(std::string path);
    ~ModuleWatcher();  // removes the copies it made
    ModuleWatcher(const ModuleWatcher&) = delete;
    ModuleWatcher& operator=(const ModuleWatcher&) = delete;

    // Call once a frame. True when the file changed and then stayed the same for a while; *copy is
    // then the path of a fresh copy to load (or *error says why there is none, e.g. "'x.so' is cut
    // short: ...").
    bool poll(std::string* copy, std::string* error);
    // A fresh copy of the file as it is now (the first load: the file itself is never loaded, so a
    // rebuild writing into it cannot disturb the running module). False and *error on failure.
    bool copyNow(std::string* copy, std::string* error);
    const std::string& path() const { return path_; }

    // Removes the copies in `directory` made by runs whose process is no longer running.
    static void removeCopiesOfEndedRuns(const std::string& directory);
    // Where the copies go: the system's temporary directory.
    static std::string copyDirectory();

private:
    std::string stamp() const;  // size and modification time, "" when the file is missing

    std::string path_;
    std::string loaded_, seen_;  // the stamp last loaded, and the last one seen while it changes
    std::chrono::steady_clock::time_point seenAt_;
    std::chrono::steady_clock::time_point lastPoll_;
    std::vector<std::string> copies_;
    // This run's copies, removed also when it crashes or a hung module makes it end on a signal.
    std::unique_ptr<host::RemovedOnAbnormalExit> copiesOnAbnormalExit_;
};

}  // namespace live

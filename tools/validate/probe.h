// The line protocol between a check process and the validator. The check process writes, one
// line each on stdout, flushed at once so that nothing is lost when the plugin crashes it:
//   call<TAB>what       the plugin call about to be made (the one to blame if the process dies)
//   plugin<TAB>name     the plugin's name, for the report's header
//   result<TAB>name<TAB>pass|warn|fail<TAB>detail
//   unusable<TAB>why    the module cannot be loaded or has no plugMain: nothing can be checked
//   done                everything ran; the process ends normally
#pragma once

#include "report.h"

#include <cstdio>
#include <string>
#include <vector>

namespace validate {

class Probe {
public:
    explicit Probe(std::FILE* out) : out_(out) {}

    void call(const std::string& what);
    void plugin(const std::string& name);
    void result(const std::string& name, Verdict verdict, const std::string& detail);
    void unusable(const std::string& why);
    void done();

private:
    void line(const std::string& text);
    std::FILE* out_;
};

// What the validator reads back from a check process's output.
struct ProbeOutput {
    std::vector<CheckResult> results;
    std::string lastCall;  // the last call line, "" when none came
    std::string plugin;
    std::string unusable;  // set when the process said the module is unusable
    bool done = false;
};

ProbeOutput parseProbeOutput(const std::string& output);

// A text made fit for one protocol field: tabs and line breaks become spaces, other control
// characters are dropped, and it is cut to `maxBytes`.
std::string oneLine(const std::string& text, size_t maxBytes = 400);

}  // namespace validate

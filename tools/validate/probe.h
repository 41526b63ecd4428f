// The line protocol between a check process and the validator. The check process writes, one
// line each on stdout, flushed at once so that nothing is lost when the plugin crashes it:
//   call<TAB>what       the plugin call about to be made (the one to blame if the process dies)
//   plugin<TAB>name     the plugin's name, for the report's header
//   brief<TAB>name<TAB>text  the terminal's short form of the next result's long detail
//   result<TAB>name<TAB>pass|note|warn|fail<TAB>detail   (the detail in full)
//   fact<TAB>key<TAB>value   what a probe step learnt about the module, for the units after it
//   unusable<TAB>why    the module cannot be loaded or has no plugMain: nothing can be checked
//   done                everything ran; the process ends normally
#pragma once

#include "check_process.h"
#include "report.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace validate {

// What a result says: in full, and for a long list also a brief form for the terminal. Made from
// a plain text (no brief form) or by listed(); `+` with a text joins both forms.
struct Detail {
    Detail(std::string text) : full(std::move(text)) {}  // NOLINT: a plain text is a detail
    Detail(const char* text) : full(text) {}             // NOLINT
    std::string full;
    std::string brief;  // "" when full is short enough for the terminal
};
Detail operator+(const std::string& text, const Detail& detail);
Detail operator+(const Detail& detail, const std::string& text);

// A list of findings: in full every finding, "; "-separated; in brief the first and how many
// more there are, and where the whole list is ("texture 3 bound (and 19 more; --json has all)").
Detail listed(const std::vector<std::string>& findings);

class Probe {
public:
    explicit Probe(std::FILE* out) : out_(out) {}

    void call(const std::string& what);
    void plugin(const std::string& name);
    void result(const std::string& name, Verdict verdict, const Detail& detail);
    void fact(const std::string& key, const std::string& value);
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
    std::vector<std::pair<std::string, std::string>> facts;
    int calls = 0;   // call lines: the steps the process announced
    int frames = 0;  // those of them that draw a frame (their text names one)
    bool done = false;

    std::string fact(const std::string& key) const;  // "" when the process did not say
};

ProbeOutput parseProbeOutput(const std::string& output);

// The result of a check that a check process did not report: it crashed, ended without a word,
// hung (stopped writing: no progress; a failure) or was slow (still announcing its steps when
// its time was up: a warning with the rate of frames it drew). The name is left for the caller.
CheckResult unfinishedResult(const ProcessOutcome& outcome, const ProbeOutput& probe);

// A text made fit for one protocol field: tabs and line breaks become spaces, other control
// characters are dropped, and it is cut to `maxBytes`.
std::string oneLine(const std::string& text, size_t maxBytes = 400);

}  // namespace validate

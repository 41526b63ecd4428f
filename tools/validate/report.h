// The validator's report: one line per check, each with a verdict, and the whole run's verdict.
// Written as aligned text for people or as JSON for CI.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace validate {

// Note: worth saying, neither a warning nor a failure (also under --strict).
enum class Verdict { Pass, Note, Warn, Fail };

const char* verdictName(Verdict verdict);  // "pass", "note", "warn", "fail"
bool parseVerdict(const std::string& text, Verdict* verdict);

struct CheckResult {
    std::string name;  // "lifecycle.gl-state"
    Verdict verdict = Verdict::Pass;
    std::string detail;                 // one line: what was seen, in full (every finding of a list)
    std::string brief = std::string();  // the terminal's shorter form of a long list ("" when detail is short)
};

struct Report {
    std::string module;
    std::string plugin;  // the plugin's name from its information record, when it answered one
    bool strict = false;
    std::vector<CheckResult> checks;

    int count(Verdict verdict) const;
    // Fail when a check failed, or warned under --strict; else warn when a check warned; else pass.
    Verdict overall() const;
    // The command's exit code: 1 when overall() is Fail, else 0.
    int exitCode() const;
};

// The text report, whole or in pieces as the checks come in: the header, one aligned line per
// check (`width`: the longest check name; the brief form of a detail when it has one), and the
// summary line.
void writeText(std::ostream& out, const Report& report);
void writeTextHeader(std::ostream& out, const Report& report);
void writeTextLine(std::ostream& out, const CheckResult& check, size_t width);
void writeTextSummary(std::ostream& out, const Report& report);
// {"module", "plugin", "strict", "verdict", "counts": {"pass", "note", "warn", "fail"},
//  "checks": [{"name", "verdict", "detail"}, ...]}: every detail in full
void writeJson(std::ostream& out, const Report& report);

}  // namespace validate

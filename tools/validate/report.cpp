/*
 * Sums up the results of single checks as one verdict and exit code, and writes them as aligned
 * text or as JSON. Totals are counted from the list of checks each time they are needed, so no
 * stored number can fall out of step. Text, JSON and parsing share one spelling of the verdicts.
 * Only the text form shortens long details.
 */
#include "report.h"

#include "common/json_writer.h"

#include <algorithm>

namespace validate {

namespace {
// A terminal line stays readable: a longer detail is cut there, and says where the rest is.
constexpr size_t kMostTextDetailBytes = 1000;
}  // namespace

const char* verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass: return "pass";
    case Verdict::Note: return "note";
    case Verdict::Warn: return "warn";
    case Verdict::Fail: return "fail";
    }
    // Reached only by a value outside the enumerators, which then counts as a failure.
    return "fail";
}

// Accepts exactly the words verdictName gives, lower case included; for any other text *verdict
// stays untouched. A new verdict must join this list and the one in writeJson.
bool parseVerdict(const std::string& text, Verdict* verdict) {
    for (Verdict v : {Verdict::Pass, Verdict::Note, Verdict::Warn, Verdict::Fail}) {
        if (text == verdictName(v)) {
            *verdict = v;
            return true;
        }
    }
    return false;
}

int Report::count(Verdict verdict) const {
    return static_cast<int>(
        std::count_if(checks.begin(), checks.end(), [&](const CheckResult& c) { return c.verdict == verdict; }));
}

// Two warnings and no failure give Fail under strict, else Warn. Notes change nothing, and an
// empty report passes.
Verdict Report::overall() const {
    if (count(Verdict::Fail) > 0 || (strict && count(Verdict::Warn) > 0)) return Verdict::Fail;
    return count(Verdict::Warn) > 0 ? Verdict::Warn : Verdict::Pass;
}

int Report::exitCode() const { return overall() == Verdict::Fail ? 1 : 0; }

void writeTextHeader(std::ostream& out, const Report& report) {
    out << "glintary validate: " << report.module << (report.strict ? " (strict)\n" : "\n");
}

void writeTextLine(std::ostream& out, const CheckResult& check, size_t width) {
    std::string verdict = verdictName(check.verdict);
    std::transform(verdict.begin(), verdict.end(), verdict.begin(), [](char c) { return char(c - 'a' + 'A'); });
    // With width 20, a name of 12 characters gets 8 + 2 spaces. The comparison keeps a longer name
    // from wrapping the unsigned subtraction.
    const size_t pad = width > check.name.size() ? width - check.name.size() : 0;
    std::string shown = check.brief.empty() ? check.detail : check.brief;
    if (shown.size() > kMostTextDetailBytes) shown = shown.substr(0, kMostTextDetailBytes) + "... (--json has all)";
    out << "  " << verdict << "  " << check.name << std::string(pad + 2, ' ') << shown << '\n';
}

void writeTextSummary(std::ostream& out, const Report& report) {
    out << report.checks.size() << " checks: " << report.count(Verdict::Pass) << " passed, ";
    if (report.count(Verdict::Note) > 0) out << report.count(Verdict::Note) << " noted, ";
    out << report.count(Verdict::Warn) << " warned, " << report.count(Verdict::Fail) << " failed: ";
    const Verdict overall = report.overall();
    // Fail with no failed check can only come from warnings under strict, so the line says so.
    if (overall == Verdict::Fail)
        out << (report.count(Verdict::Fail) == 0 ? "FAIL (warnings fail with --strict)" : "FAIL");
    else
        out << (overall == Verdict::Warn ? "PASS with warnings" : "PASS");
    out << '\n';
}

void writeText(std::ostream& out, const Report& report) {
    writeTextHeader(out, report);
    size_t width = 0;
    // The width must be known before the first line is written.
    for (const CheckResult& check : report.checks) width = std::max(width, check.name.size());
    for (const CheckResult& check : report.checks) writeTextLine(out, check, width);
    writeTextSummary(out, report);
}

void writeJson(std::ostream& out, const Report& report) {
    tools::OrderedJson counts;
    for (Verdict v : {Verdict::Pass, Verdict::Note, Verdict::Warn, Verdict::Fail})
        counts[verdictName(v)] = report.count(v);
    tools::OrderedJson checks = tools::OrderedJson::array();
    for (const CheckResult& check : report.checks)
        checks.push_back({{"name", check.name}, {"verdict", verdictName(check.verdict)}, {"detail", check.detail}});
    tools::writeJsonDocument(out, {{"module", report.module},
                                   {"plugin", report.plugin},
                                   {"strict", report.strict},
                                   {"verdict", verdictName(report.overall())},
                                   {"counts", counts},
                                   {"checks", checks}});
}

}  // namespace validate

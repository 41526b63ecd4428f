/*
 * Carries the results of a check process to its reader as plain text, one record a line with tabs
 * between the fields, and turns that text back into data. Probe writes and flushes each line at
 * once, and announces a call before it is made, so the last call line names the culprit if the
 * process dies. parseProbeOutput rebuilds results, facts and counts from whatever arrived. A
 * result's short form has to precede the result itself, since the parser attaches only those
 * already read. For a check with no result, unfinishedResult derives one from how the process
 * ended and what it last announced.
 */
#include "probe.h"

#include <cstdio>
#include <sstream>

namespace validate {

namespace {
// A detail in full may be long (every finding of a list), but not without end.
constexpr size_t kMostDetailBytes = 256 * 1024;
}  // namespace

// Keeps a field from breaking the line format: tabs and line ends become spaces, other control
// characters are dropped. With maxBytes 3, "abc" stays as it is and "abcd" becomes "abc...", so a
// cut text is three bytes longer than the limit.
std::string oneLine(const std::string& text, size_t maxBytes) {
    std::string out;
    for (char c : text) {
        if (out.size() >= maxBytes) {
            out += "...";
            break;
        }
        // The cast matters where char is signed: without it, bytes of 0x80 and above would be
        // negative and UTF-8 text would be dropped with the control characters.
        if (c == '\t' || c == '\n' || c == '\r')
            out += ' ';
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    return out;
}

Detail operator+(const std::string& text, const Detail& detail) {
    Detail joined(text + detail.full);
    // An empty brief means that there is no short form. Adding the text to it anyway would create
    // one that lacks the detail itself.
    if (!detail.brief.empty()) joined.brief = text + detail.brief;
    return joined;
}

Detail operator+(const Detail& detail, const std::string& text) {
    Detail joined(detail.full + text);
    if (!detail.brief.empty()) joined.brief = detail.brief + text;
    return joined;
}

// Joins the findings with "; ". For a, b and c the full form is "a; b; c" and the brief one is "a
// (and 2 more; --json has all)". A single finding gets no brief form.
Detail listed(const std::vector<std::string>& findings) {
    if (findings.empty()) return Detail(std::string());
    std::string all;
    for (const std::string& finding : findings) all += (all.empty() ? "" : "; ") + finding;
    Detail detail(all);
    if (findings.size() > 1)
        detail.brief = findings.front() + " (and " + std::to_string(findings.size() - 1) + " more; --json has all)";
    return detail;
}

void Probe::line(const std::string& text) {
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
    // Without the flush, buffered lines would be lost when the plugin crashes, and the last call
    // seen would not be the one that failed.
    std::fflush(out_);
}

void Probe::call(const std::string& what) { line("call\t" + oneLine(what)); }
void Probe::plugin(const std::string& name) { line("plugin\t" + oneLine(name)); }
void Probe::unusable(const std::string& why) { line("unusable\t" + oneLine(why)); }
void Probe::done() { line("done"); }

// Both fields go through oneLine, so the tab between them is the only one after the kind and the
// parser can split on it.
void Probe::fact(const std::string& key, const std::string& value) {
    line("fact\t" + oneLine(key) + "\t" + oneLine(value));
}

void Probe::result(const std::string& name, Verdict verdict, const Detail& detail) {
    // The brief form is for a terminal line; the full detail has room for every finding.
    if (!detail.brief.empty()) line("brief\t" + oneLine(name) + "\t" + oneLine(detail.brief, 1000));
    line("result\t" + oneLine(name) + "\t" + verdictName(verdict) + "\t" + oneLine(detail.full, kMostDetailBytes));
}

// The first match wins. A missing key and an empty value both give an empty string, so a caller
// cannot tell them apart.
std::string ProbeOutput::fact(const std::string& key) const {
    for (const auto& [k, value] : facts)
        if (k == key) return value;
    return std::string();
}

namespace {

// Whether a call line announces a frame: every frame the units draw is announced so ("the first
// frame (17) at 96x54", "frame 3 at 1280x720", "soak cycle 2: instantiate, frames, ...").
bool namesFrame(const std::string& call) { return call.find("frame") != std::string::npos; }

}  // namespace

// Accepts output that stops at any point. Lines of an unknown kind are skipped, so other text in
// the stream does no harm unless it starts with one of the words below and a tab.
ProbeOutput parseProbeOutput(const std::string& output) {
    ProbeOutput parsed;
    std::vector<std::pair<std::string, std::string>> briefs;  // name, brief form
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // Windows pipes may add them
        const size_t tab = line.find('\t');
        // Without a tab the length is npos and the whole line is the kind, which is how "done" is
        // recognised.
        const std::string kind = line.substr(0, tab);
        const std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (kind == "call") {
            parsed.lastCall = rest;
            // Every announced call counts, whether or not it returned; unfinishedResult uses this
            // to see whether the process got anywhere.
            ++parsed.calls;
            if (namesFrame(rest)) ++parsed.frames;
        } else if (kind == "fact") {
            const size_t a = rest.find('\t');
            if (a != std::string::npos) parsed.facts.push_back({rest.substr(0, a), rest.substr(a + 1)});
        } else if (kind == "brief") {
            const size_t a = rest.find('\t');
            if (a != std::string::npos) briefs.push_back({rest.substr(0, a), rest.substr(a + 1)});
        } else if (kind == "plugin") {
            parsed.plugin = rest;
        } else if (kind == "unusable") {
            parsed.unusable = rest;
        } else if (kind == "done") {
            parsed.done = true;
        } else if (kind == "result") {
            const size_t a = rest.find('\t');
            // When the first tab is missing, b becomes npos as well, so the one test below covers
            // both. A line with a missing field or an unreadable verdict is dropped whole.
            const size_t b = a == std::string::npos ? a : rest.find('\t', a + 1);
            CheckResult result;
            if (b == std::string::npos || !parseVerdict(rest.substr(a + 1, b - a - 1), &result.verdict)) continue;
            result.name = rest.substr(0, a);
            result.detail = rest.substr(b + 1);
            // There is no break, so if a name had several brief lines, the latest one read so far
            // is used.
            for (const auto& [name, brief] : briefs)
                if (name == result.name) result.brief = brief;
            parsed.results.push_back(result);
        }
    }
    return parsed;
}

}  // namespace validate

namespace validate {

// Leaves the result's name unset. The timeout is tested before the exit state, so that a process
// that ran out of time is not reported as crashed.
CheckResult unfinishedResult(const ProcessOutcome& outcome, const ProbeOutput& probe) {
    const std::string during = probe.lastCall.empty() ? std::string() : " during " + probe.lastCall;
    char rate[32];
    // Guards the division when no time was measured. Two significant digits are kept: 30 frames in
    // 20 s give "1.5 frames/s".
    std::snprintf(rate, sizeof rate, "%.2g frames/s", outcome.seconds > 0.0 ? probe.frames / outcome.seconds : 0.0);
    // The cast drops the fraction, so 9.8 s is shown as 9 s.
    const std::string drawn = std::to_string(probe.frames) + (probe.frames == 1 ? " frame in " : " frames in ") +
                              std::to_string(static_cast<long long>(outcome.seconds)) + " s";
    CheckResult result;
    result.verdict = Verdict::Fail;
    // Slow needs both signs of life: the process was not marked silent, and at least one call was
    // announced. Any other timeout counts as hung and fails.
    if (outcome.timedOut && !outcome.silent && probe.calls > 0) {
        result.verdict = Verdict::Warn;  // still progressing: slow (a software rasteriser may be), not hung
        result.detail =
            "slow: " + std::string(rate) + " (" + drawn + "), stopped unfinished" + during + ": " + outcome.ending;
    } else if (outcome.timedOut) {
        result.detail = "hung" + during + ": no progress, " + outcome.ending +
                        (probe.frames > 0 ? " (before that " + drawn + ")" : "");
    } else if (!outcome.exitedNormally) {
        result.detail = "crashed" + during + " (" + outcome.ending + ")";
    } else if (outcome.exitCode == 0) {
        // Exit code 0 means an orderly end, so this is no crash; it still fails, because a check
        // without a result has shown nothing.
        result.detail = "not reported: the check process ended" + during + " without a word on it";
    } else {
        // A plugin that ends the process is a crash for its host too; so is a sanitiser's report,
        // which ends a sanitised build with an exit code instead of the signal.
        result.detail = "crashed" + during + " (the process ended with " + outcome.ending + ")";
    }
    return result;
}

}  // namespace validate

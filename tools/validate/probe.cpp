#include "probe.h"

#include <sstream>

namespace validate {

std::string oneLine(const std::string& text, size_t maxBytes) {
    std::string out;
    for (char c : text) {
        if (out.size() >= maxBytes) {
            out += "...";
            break;
        }
        if (c == '\t' || c == '\n' || c == '\r')
            out += ' ';
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    return out;
}

void Probe::line(const std::string& text) {
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void Probe::call(const std::string& what) { line("call\t" + oneLine(what)); }
void Probe::plugin(const std::string& name) { line("plugin\t" + oneLine(name)); }
void Probe::unusable(const std::string& why) { line("unusable\t" + oneLine(why)); }
void Probe::done() { line("done"); }

void Probe::result(const std::string& name, Verdict verdict, const std::string& detail) {
    line("result\t" + oneLine(name) + "\t" + verdictName(verdict) + "\t" + oneLine(detail, 1000));
}

ProbeOutput parseProbeOutput(const std::string& output) {
    ProbeOutput parsed;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // Windows pipes may add them
        const size_t tab = line.find('\t');
        const std::string kind = line.substr(0, tab);
        const std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (kind == "call") {
            parsed.lastCall = rest;
        } else if (kind == "plugin") {
            parsed.plugin = rest;
        } else if (kind == "unusable") {
            parsed.unusable = rest;
        } else if (kind == "done") {
            parsed.done = true;
        } else if (kind == "result") {
            const size_t a = rest.find('\t');
            const size_t b = a == std::string::npos ? a : rest.find('\t', a + 1);
            CheckResult result;
            if (b == std::string::npos || !parseVerdict(rest.substr(a + 1, b - a - 1), &result.verdict)) continue;
            result.name = rest.substr(0, a);
            result.detail = rest.substr(b + 1);
            parsed.results.push_back(result);
        }
    }
    return parsed;
}

}  // namespace validate

/*
 * Runs the validate command as a child process and turns its JSON report into lists and sets that
 * tests can query. The exit code and both output streams are stored first, then the report is
 * parsed and its checks are added in report order. The verdict and detail lists grow together, one
 * entry each per check, and the text dump relies on that by reading both with one index.
 */
#include "validation_run.h"

#include "common/json_reader.h"
#include "tests/support/tool_process.h"

#include <gtest/gtest.h>

namespace validate_test {

// The first entry wins if a name occurs twice. An unknown name gives a text that equals no
// verdict, so a comparison fails with a readable message.
std::string Validation::find(const std::vector<std::pair<std::string, std::string>>& list, const std::string& name) {
    for (const auto& [n, text] : list)
        if (n == name) return text;
    return "(no such check)";
}

std::string Validation::all() const {
    std::string text;
    for (size_t i = 0; i < details.size(); ++i)
        text += "  " + details[i].first + " " + verdicts[i].second + ": " + details[i].second + "\n";
    return text + err;
}

Validation runValidate(const std::string& module, const std::string& options) {
    const tool_test::RunResult result = tool_test::run(tool_test::shellQuote(GLINTARY_TOOL) + " validate " +
                                                       tool_test::shellQuote(module) + " --json " + options);
    Validation v;
    v.exitCode = result.exitCode;
    v.out = result.out;
    v.err = result.err;
    tools::JsonValue report;
    std::string error;
    if (!tools::parseJson(result.out, &report, &error)) {
        // This marks the test failed without leaving the function, so the caller still gets the
        // exit code and output.
        ADD_FAILURE() << "not JSON (" << error << "):\n" << result.out << "\n" << result.err;
        return v;
    }
    // Keys absent from the report leave the defaults: an empty verdict, and -1 for the note count.
    if (const tools::JsonValue* verdict = report.find("verdict")) v.verdict = verdict->text;
    if (const tools::JsonValue* counts = report.find("counts"))
        if (const tools::JsonValue* note = counts->find("note")) v.notesCounted = static_cast<int>(note->number);
    const tools::JsonValue* checks = report.find("checks");
    if (checks == nullptr) return v;
    v.checks = checks->items.size();
    for (const tools::JsonValue& check : checks->items) {
        const std::string name = check.find("name")->text, verdict = check.find("verdict")->text;
        v.verdicts.push_back({name, verdict});
        v.details.push_back({name, check.find("detail")->text});
        // The sets merge repeated names, while the lists and the check count keep each entry. A
        // verdict outside these four stays in the lists only.
        if (verdict == "pass") v.passed.insert(name);
        if (verdict == "note") v.noted.insert(name);
        if (verdict == "warn") v.warned.insert(name);
        if (verdict == "fail") v.failed.insert(name);
    }
    return v;
}

}  // namespace validate_test

// `glintary validate [MODULE] [--strict] [--json] [--seconds N] [--only GROUPS] [--no-host-glew]`: a conformance
// check of any FFGL 2 module. Each group of checks runs in a freshly started check process (this program again, with
// the hidden option --check-unit), on its own GL context: a plugin that crashes ends only that
// process, and the report names the call it crashed in. A fork would not do: a process that holds
// a software GL context has worker threads a fork does not copy.
#include "cli/commands.h"
#include "common/command_line.h"
#include "presets/parameter_table.h"
#include "validate/check_process.h"
#include "validate/check_progress.h"
#include "validate/check_unit.h"
#include "validate/probe.h"
#include "validate/report.h"

#include "host/host_glew.h"
#include "host/platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tools {

namespace {

struct Arguments {
    std::string module;
    bool strict = false, json = false;
    validate::Options options;
    std::string checkUnit;  // set in a check process
    std::string only;       // --only: the groups to run ("" runs every check)
};

// Nothing when the arguments are good; otherwise the exit code (0 after --help, 2 after the line).
std::optional<int> parseArguments(const std::vector<std::string>& args, Arguments* parsed) {
    std::vector<std::string> modules;
    std::string secondsText;
    CLI::App app(
        "Checks an FFGL 2 plugin module (.so, or .dll on Windows) the way a careful host would use it:\n"
        "identity, parameters and their newer queries, null and bad input, lifecycle and the GL context\n"
        "contract, leaks and stability, output sanity, timing, host habits (call orders, resizing) and\n"
        "input textures.\n"
        "Every check says pass, note, warn or fail with what it saw; a note fails nothing, even with --strict.",
        "glintary validate");
    setUpCommandParser(app);
    app.footer("Exit status: 0 when no check failed, 1 when one did, 2 for a usage error.");
    app.add_option("MODULE", modules, "the module (default: Ovrin_Glintary next to this program)")->type_name("");
    app.add_flag("--strict", parsed->strict, "warnings fail the run too");
    app.add_flag("--json", parsed->json, "the report as JSON on stdout, every detail in full");
    app.add_option("--seconds", secondsText, "how long the leak soak runs (default 10; it runs at least 16 cycles)")
        ->type_name("N");
    app.add_option("--only", parsed->only,
                   "run only these checks: names or name prefixes up to a dot, comma-separated "
                   "(e.g. --only inputs,host-habits.shutdown-order)")
        ->type_name("GROUPS");
    // The check-process protocol: how this program starts itself for one group of checks. Not for users,
    // so it has no help line.
    addHostGlewFlag(app, &parsed->options.hostGlew);
    addHostTimeUnitOption(app, &parsed->options.hostTimeUnit);
    app.add_option("--check-unit", parsed->checkUnit)->group("");
    std::string variation;
    app.add_option("--module-varies", variation)->group("");  // what the instance probe learnt
    if (const std::optional<int> code = parseCommandLine(app, "validate", args)) return code;

    if (modules.size() > 1)
        return usageError("validate", "one module at a time ('" + modules[0] + "' and '" + modules[1] + "')");
    if (!modules.empty()) parsed->module = modules[0];
    if (!variation.empty() && !validate::parseVariation(variation, &parsed->options.variation))
        return usageError("validate", "--module-varies takes repeats, clock, instance or clock+instance");
    if (app.count("--seconds") > 0) {
        char* end = nullptr;
        const double seconds = std::strtod(secondsText.c_str(), &end);
        if (secondsText.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 || seconds > 86400.0)
            return usageError("validate",
                              "--seconds takes a number of seconds from 0 to 86400, not '" + secondsText + "'");
        parsed->options.seconds = seconds;
    }
    return std::nullopt;
}

// A unit silent for this long has hung: longer than any one call of a healthy module, loaded or not.
constexpr double kSilentSeconds = 150.0;

// After --no-host-glew, what a check of a module that relies on host GLEW adds to its crash: why.
// "" when the host provides GLEW or the module does not rely on it.
std::string noHostGlewHint(const Arguments& arguments) {
    std::vector<std::string> needed;
    std::string error;
    if (arguments.options.hostGlew || !host::neededLibraries(arguments.module, &needed, &error)) return "";
    const std::string library = host::systemGlewLibrary(needed);
    if (library.empty()) return "";
    return "; the module relies on its host to load GL entry points through GLEW (" + library +
           "), and --no-host-glew was given";
}

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// The arguments that start this program again as the check process of `unit`.
std::vector<std::string> checkProcessArguments(const std::string& self, const Arguments& arguments,
                                               const validate::CheckUnit& unit) {
    std::vector<std::string> argv = {self,
                                     "validate",
                                     "--check-unit",
                                     unit.name,
                                     "--seconds",
                                     secondsText(arguments.options.seconds),
                                     "--module-varies",
                                     validate::variationName(arguments.options.variation),
                                     arguments.module};
    if (!arguments.options.hostGlew) argv.push_back("--no-host-glew");
    argv.push_back("--host-time-unit");
    argv.push_back(arguments.options.hostTimeUnit == host::HostTimeUnit::Seconds ? "s" : "ms");
    return argv;
}

// The unit's results in its own order: what its process reported, and for a check it did not
// reach, how the process ended (with `crashHint` on a failure).
std::vector<validate::CheckResult> unitResults(const validate::CheckUnit& unit, const validate::ProcessOutcome& outcome,
                                               const validate::ProbeOutput& probe, const std::string& crashHint) {
    std::vector<validate::CheckResult> results;
    for (const std::string& name : unit.results) {
        validate::CheckResult result;
        result.name = name;
        bool reported = false;
        for (const validate::CheckResult& got : probe.results)
            if (got.name == name) {
                result = got;
                reported = true;
                break;
            }
        if (!reported) {
            result = validate::unfinishedResult(outcome, probe);
            result.name = name;
            if (result.verdict == validate::Verdict::Fail) result.detail += crashHint;
            const bool crashed = !outcome.timedOut && !(outcome.exitedNormally && outcome.exitCode == 0);
            if (result.verdict == validate::Verdict::Fail && crashed &&
                validate::crashBeyondContract(name, probe.lastCall)) {
                result.verdict = validate::Verdict::Warn;
                result.detail += "; no host sends a null record there, so this is a warning (a failure with --strict)";
            }
        }
        results.push_back(result);
    }
    return results;
}

// The width of the check names' column in the text report.
size_t nameWidth(const std::vector<const validate::CheckUnit*>& units) {
    size_t width = 0;
    for (const validate::CheckUnit* unit : units)
        for (const std::string& name : unit->results) width = std::max(width, name.size());
    return width;
}

void writeReport(const validate::Report& report, bool json) {
    if (json)
        validate::writeJson(std::cout, report);
    else
        validate::writeTextSummary(std::cout, report);
}

// A module that cannot be used at all is one failed check, not every check failing alike.
int reportUnusable(validate::Report& report, bool json, const std::string& check, const std::string& why) {
    report.checks.assign(1, {check, validate::Verdict::Fail, why});
    if (!json) validate::writeTextLine(std::cout, report.checks.front(), 0);
    writeReport(report, json);
    return report.exitCode();
}

}  // namespace

int runValidate(const std::vector<std::string>& args) {
    Arguments arguments;
    if (const std::optional<int> code = parseArguments(args, &arguments)) return *code;
    if (arguments.module.empty()) arguments.module = defaultPluginPath();
    if (!arguments.checkUnit.empty())
        return validate::runCheckProcessMain(arguments.checkUnit, arguments.module, arguments.options);

    std::vector<const validate::CheckUnit*> units;
    for (const validate::CheckUnit& unit : validate::checkUnits()) units.push_back(&unit);
    std::string error;
    if (!arguments.only.empty() && !validate::selectUnits(arguments.only, &units, &error))
        return usageError("validate", error);

    const std::string self = host::executablePath();
    if (self.empty()) {
        std::cerr << "glintary validate: cannot find this program's own path to start its check processes\n";
        return 1;
    }
    validate::Report report;
    report.module = arguments.module;
    report.strict = arguments.strict;
    const size_t width = nameWidth(units);
    if (!arguments.json) validate::writeTextHeader(std::cout, report);
    // Before any check process: the system's loader would crash on a file cut short in each one.
    if (const std::string problem = host::moduleFileProblem(arguments.module); !problem.empty())
        return reportUnusable(report, arguments.json, "module-file", "'" + arguments.module + "' " + problem);

    // Generous: the slowest unit draws 1920x1080 frames on a software rasteriser, maybe sanitised,
    // in well under a minute; one still working after five is reported slow, with its rate.
    const validate::ProcessLimits limits(300.0 + 2.0 * arguments.options.seconds, kSilentSeconds);
    const std::string crashHint = noHostGlewHint(arguments);
    size_t total = 0;
    for (const validate::CheckUnit* unit : units) total += unit->results.size();
    validate::CheckProgress progress(total, arguments.json);
    std::string noInstance;  // set when the instance probe could make no instance
    for (const validate::CheckUnit* selected : units) {
        const validate::CheckUnit& unit = *selected;
        auto addResult = [&](const validate::CheckResult& result) {
            report.checks.push_back(result);
            if (!arguments.json) {
                progress.clear();
                validate::writeTextLine(std::cout, result, width);
                std::cout.flush();
            }
        };
        if (unit.needsInstance && !noInstance.empty()) {
            for (const std::string& name : unit.results) addResult({name, validate::Verdict::Note, noInstance, ""});
            continue;
        }
        progress.show(report.checks.size() + 1, unit);
        const validate::ProcessOutcome outcome =
            validate::runCheckProcess(checkProcessArguments(self, arguments, unit), limits);
        if (!outcome.started) {
            progress.clear();
            std::cerr << "glintary validate: cannot start a check process: " << outcome.startError << "\n";
            return 1;
        }
        const validate::ProbeOutput probe = validate::parseProbeOutput(outcome.output);
        if (!probe.unusable.empty()) {
            progress.clear();
            return reportUnusable(report, arguments.json, "module-load", probe.unusable);
        }
        if (!probe.plugin.empty()) report.plugin = probe.plugin;
        // The instance probe's facts steer the units after it.
        if (probe.fact("instance") == "none")
            noInstance = "not run: no instance could be made (" + unit.results.front() + ")";
        validate::parseVariation(probe.fact("variation"), &arguments.options.variation);
        for (const validate::CheckResult& result : unitResults(unit, outcome, probe, crashHint)) addResult(result);
    }
    progress.clear();
    writeReport(report, arguments.json);
    return report.exitCode();
}

}  // namespace tools

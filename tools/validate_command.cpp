// `glintary validate [MODULE] [--strict] [--json] [--seconds N] [--only GROUP[,GROUP...]]`: a conformance check of any FFGL 2
// module. Each group of checks runs in a freshly started check process (this program again, with
// the hidden option --check-unit), on its own GL context: a plugin that crashes ends only that
// process, and the report names the call it crashed in. A fork would not do: a process that holds
// a software GL context has worker threads a fork does not copy.
#include "commands.h"
#include "parameter_table.h"
#include "validate/check_process.h"
#include "validate/check_unit.h"
#include "validate/probe.h"
#include "validate/report.h"

#include "host/platform.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace tools {

const char* const kValidateUsage =
    "glintary validate [MODULE] [--strict] [--json] [--seconds N] [--only GROUP[,GROUP...]]\n"
    "  Checks an FFGL 2 plugin module (.so, or .dll on Windows) the way a careful host would use it:\n"
    "  identity, parameters, null and bad input, lifecycle and the GL context contract, leaks and\n"
    "  stability, output sanity, timing, host habits (call orders, resizing) and input textures.\n"
    "  Every check says pass, warn or fail with what it saw.\n"
    "  MODULE        the module (default: Ovrin_Glintary next to this program)\n"
    "  --strict      warnings fail the run too\n"
    "  --json        the report as JSON on stdout\n"
    "  --seconds N   how long the leak soak runs (default 10; it runs at least 8 cycles)\n"
    "  --only GROUPS run only these checks: names or name prefixes up to a dot, comma-separated\n"
    "                (e.g. --only inputs,host-habits.shutdown-order)\n"
    "  Exit status: 0 when no check failed, 1 when one did, 2 for a usage error.\n";

namespace {

struct Arguments {
    std::string module;
    bool strict = false, json = false;
    validate::Options options;
    std::string checkUnit;  // set in a check process
    std::string only;       // --only: the groups to run ("" runs every check)
};

bool parseArguments(const std::vector<std::string>& args, Arguments* parsed, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* option) -> const std::string* {
            if (i + 1 >= args.size()) {
                *error = std::string(option) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--strict") {
            parsed->strict = true;
        } else if (a == "--json") {
            parsed->json = true;
        } else if (a == "--seconds") {
            const std::string* text = value("--seconds");
            if (text == nullptr) return false;
            char* end = nullptr;
            const double seconds = std::strtod(text->c_str(), &end);
            if (text->empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 || seconds > 86400.0) {
                *error = "--seconds takes a number of seconds from 0 to 86400, not '" + *text + "'";
                return false;
            }
            parsed->options.seconds = seconds;
        } else if (a == "--only") {
            const std::string* text = value("--only");
            if (text == nullptr) return false;
            parsed->only = *text;
        } else if (a == "--check-unit") {
            const std::string* text = value("--check-unit");
            if (text == nullptr) return false;
            parsed->checkUnit = *text;
        } else if (!a.empty() && a[0] == '-') {
            *error = "unknown option '" + a + "'";
            return false;
        } else if (parsed->module.empty()) {
            parsed->module = a;
        } else {
            *error = "one module at a time ('" + parsed->module + "' and '" + a + "')";
            return false;
        }
    }
    return true;
}

// The failure line for a check that a crashed, hung or failed check process did not report.
std::string abnormalEnd(const validate::ProcessOutcome& outcome, const validate::ProbeOutput& probe) {
    const std::string during = probe.lastCall.empty() ? std::string() : " during " + probe.lastCall;
    if (outcome.timedOut) return "hung" + during + ": " + outcome.ending;
    if (!outcome.exitedNormally) return "crashed" + during + " (" + outcome.ending + ")";
    if (outcome.exitCode == 0) return "not reported: the check process ended" + during + " without a word on it";
    // A plugin that ends the process is a crash for its host too; so is a sanitiser's report,
    // which ends a sanitised build with an exit code instead of the signal.
    return "crashed" + during + " (the process ended with " + outcome.ending + ")";
}

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

}  // namespace

int runValidate(const std::vector<std::string>& args) {
    Arguments arguments;
    std::string error;
    if (!parseArguments(args, &arguments, &error)) {
        std::cerr << "glintary validate: " << error << "\n" << kValidateUsage;
        return 2;
    }
    if (arguments.module.empty()) arguments.module = defaultPluginPath();
    if (!arguments.checkUnit.empty())
        return validate::runCheckProcessMain(arguments.checkUnit, arguments.module, arguments.options);

    std::vector<const validate::CheckUnit*> units;
    for (const validate::CheckUnit& unit : validate::checkUnits()) units.push_back(&unit);
    if (!arguments.only.empty() && !validate::selectUnits(arguments.only, &units, &error)) {
        std::cerr << "glintary validate: " << error << "\n" << kValidateUsage;
        return 2;
    }

    const std::string self = host::executablePath();
    if (self.empty()) {
        std::cerr << "glintary validate: cannot find this program's own path to start its check processes\n";
        return 1;
    }
    validate::Report report;
    report.module = arguments.module;
    report.strict = arguments.strict;
    size_t width = 0;
    for (const validate::CheckUnit* unit : units)
        for (const std::string& name : unit->results) width = std::max(width, name.size());
    if (!arguments.json) validate::writeTextHeader(std::cout, report);

    // Generous: the slowest unit draws 1920x1080 frames on a software rasteriser, maybe sanitised,
    // in well under a minute; a plugin that hangs costs five.
    const double timeout = 300.0 + 2.0 * arguments.options.seconds;
    for (const validate::CheckUnit* selected : units) {
        const validate::CheckUnit& unit = *selected;
        const validate::ProcessOutcome outcome = validate::runCheckProcess(
            {self, "validate", "--check-unit", unit.name, "--seconds", secondsText(arguments.options.seconds),
             arguments.module},
            timeout);
        if (!outcome.started) {
            std::cerr << "glintary validate: cannot start a check process: " << outcome.startError << "\n";
            return 1;
        }
        const validate::ProbeOutput probe = validate::parseProbeOutput(outcome.output);
        if (!probe.unusable.empty()) {
            std::cerr << "glintary validate: " << arguments.module << ": " << probe.unusable << "\n";
            return 1;
        }
        if (!probe.plugin.empty()) report.plugin = probe.plugin;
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
                result.verdict = validate::Verdict::Fail;
                result.detail = abnormalEnd(outcome, probe);
            }
            report.checks.push_back(result);
            if (!arguments.json) {
                validate::writeTextLine(std::cout, result, width);
                std::cout.flush();
            }
        }
    }
    if (arguments.json)
        validate::writeJson(std::cout, report);
    else
        validate::writeTextSummary(std::cout, report);
    return report.exitCode();
}

}  // namespace tools

// The checks of glintary validate, grouped into units. A unit is what one check process runs: it
// gets a freshly loaded module on a fresh GL context, makes its calls (announcing each risky one
// through the probe) and reports one or more results. A crash inside a unit fails the results it
// had not reported yet, naming the call; the next unit starts again in a new process.
#pragma once

#include "probe.h"

#include "host/host_session.h"
#include "host/host_timing.h"

#include <memory>
#include <string>
#include <vector>

namespace validate {

// How the first frames of fresh instances of a module repeat, as the instance probe saw them
// (identity.instance). Frames of different instances or runs compare exactly only when they repeat.
enum class Variation {
    Repeats,           // fresh instances draw the same first frame, whenever they draw it
    Clock,             // it depends on when the frame is drawn: the module animates by its own clock
    Instance,          // fresh instances drawn back to back differ: the module differs per instance
    ClockAndInstance,  // both
};
const char* variationName(Variation variation);  // "repeats", "clock", "instance", "clock+instance"
bool parseVariation(const std::string& text, Variation* variation);

struct Options {
    double seconds = 10.0;  // how long the leak soak goes on
    bool hostGlew = true;   // false after --no-host-glew (host::SessionOptions::hostGlew)
    host::HostTimeUnit hostTimeUnit = host::kDefaultHostTimeUnit;  // --host-time-unit: of the time (20) sent
    // What the instance probe learnt; the validator hands it to the check processes after it.
    Variation variation = Variation::Repeats;
};

// What the units need to know about the module before they drive it.
struct ModuleFacts {
    std::string name;     // from the information record ("" when it answered none)
    uint32_t type = 0;    // effect, source or mixer
    uint32_t inputs = 1;  // input textures a frame gets: 0 for a source, 2 for a mixer, else 1
    uint32_t parameters = 0;
};

ModuleFacts readModuleFacts(host::PluginModule& plugin);

struct UnitContext {
    std::unique_ptr<host::HostSession>& session;  // a unit may end the session itself (unload)
    Probe& probe;
    const Options& options;
    ModuleFacts facts;

    host::PluginModule& plugin() { return session->plugin(); }
    const host::GlApi& gl() { return session->gl(); }
};

struct CheckUnit {
    std::string name;                  // also the name the check process is started with
    std::vector<std::string> results;  // the check names it reports, in order
    void (*run)(UnitContext& context);
    bool initialise = true;  // the process calls initialise (34) before run
    // Needs an instance: not run (its checks noted) when the instance probe could make none, so
    // that one cause is reported once, by identity.instance.
    bool needsInstance = true;
};

// The unit of identity.instance: the probe step that the units needing an instance wait for.
// Its facts: "instance" ("made" or "none") and "variation" (variationName).
extern const char* const kInstanceProbeUnit;

// Every unit, in the order the report lists them.
const std::vector<CheckUnit>& checkUnits();
const CheckUnit* findUnit(const std::string& name);

// The units `--only` picks: a comma-separated list of groups, each a unit's name, a check's name
// or the first part of check names up to a dot ("inputs", "host-habits.resize-every-frame"). A
// unit runs whole, so a check that shares its process brings its neighbours along, and a unit
// that needs an instance brings the instance probe. False and *error naming the first group that
// matches nothing.
bool selectUnits(const std::string& groups, std::vector<const CheckUnit*>* units, std::string* error);

// Each unit's run, grouped by the file that holds it.
// identity_checks.cpp, instance_probe.cpp
void runIdentity(UnitContext& context);
void runInstanceProbe(UnitContext& context);
// parameter_checks.cpp
void runParameterTable(UnitContext& context);
void runParameterIndices(UnitContext& context);
// query_checks.cpp
void runQueries(UnitContext& context);
void runParameterEvents(UnitContext& context);
// bad_input_checks.cpp
void runNullRecords(UnitContext& context);
void runNullInstance(UnitContext& context);
void runUnknownCodes(UnitContext& context);
void runHostileValues(UnitContext& context);
void runLongText(UnitContext& context);
// lifecycle_checks.cpp, leak_checks.cpp, stability_checks.cpp
void runLifecycle(UnitContext& context);
void runLeaks(UnitContext& context);
void runInterleaved(UnitContext& context);
// output_checks.cpp, timing_checks.cpp
void runOutput(UnitContext& context);
void runTiming(UnitContext& context);
// host_habits/: call_order_checks.cpp, resize_checks.cpp, context_checks.cpp, dirty_state_checks.cpp
void runQueriesBeforeInitialise(UnitContext& context);
void runInstancesBeforeInitialise(UnitContext& context);
void runInitialiseAgain(UnitContext& context);
void runShutdownOrder(UnitContext& context);
void runNoResize(UnitContext& context);
void runResizeEveryFrame(UnitContext& context);
void runDefaultFramebuffer(UnitContext& context);
void runTwoContexts(UnitContext& context);
void runTwoThreads(UnitContext& context);
void runDirtyState(UnitContext& context);
// input_checks.cpp
void runInputFormats(UnitContext& context);
void runInputUsedSize(UnitContext& context);
void runInputSizes(UnitContext& context);

// Whether a crash of `check` during `call` is robustness beyond the contract, a warning (failing
// the run only with --strict): a null record where the standard passes one, which no host sends.
// Every other crash fails, since it is a call real hosts make.
bool crashBeyondContract(const std::string& check, const std::string& call);

// The check process's main: runs one unit on the module and writes the probe lines to stdout.
int runCheckProcessMain(const std::string& unitName, const std::string& modulePath, const Options& options);

}  // namespace validate

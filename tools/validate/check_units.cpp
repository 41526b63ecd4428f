/*
 * Keeps one static table of check units and builds everything else on it: lookup by name, the
 * choice of units for `--only`, and the run of a single unit in a check process. That run finds
 * the unit, opens a session, reads the module's facts, initialises the plugin if the unit asks for
 * it, and hands over a context. Each step is announced through the probe before it is made, so a
 * crash can be tied to the call in progress. The table's order is also the order of a selection.
 */
#include "check_unit.h"

#include "host/child_process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace validate {

const char* const kInstanceProbeUnit = "instance";

const char* variationName(Variation variation) {
    switch (variation) {
    case Variation::Repeats: return "repeats";
    case Variation::Clock: return "clock";
    case Variation::Instance: return "instance";
    case Variation::ClockAndInstance: return "clock+instance";
    }
    // Reached only by a value outside the four enumerators; the switch has no default.
    return "repeats";
}

// Inverts variationName by trying each value's name, so the two cannot drift apart in spelling,
// but a new enumerator must join this list too. The match is exact, and *variation keeps its old
// value on failure.
bool parseVariation(const std::string& text, Variation* variation) {
    for (Variation v : {Variation::Repeats, Variation::Clock, Variation::Instance, Variation::ClockAndInstance})
        if (text == variationName(v)) {
            *variation = v;
            return true;
        }
    return false;
}

const std::vector<CheckUnit>& checkUnits() {
    // The two trailing booleans are initialise and needsInstance, in that order, and both are true
    // when left out. "instances-before-initialise" gives just the first, so it starts
    // uninitialised yet still needs an instance. The vector is const and static, so the pointers
    // handed out by findUnit and selectUnits stay valid.
    static const std::vector<CheckUnit> units = {
        {"identity",
         {"identity.gl-entry-points", "identity.info", "identity.extended-info", "identity.initialise"},
         runIdentity,
         false,
         false},
        {kInstanceProbeUnit, {"identity.instance"}, runInstanceProbe, true, false},
        {"parameters", {"parameters.table", "parameters.colour-triples"}, runParameterTable, true, false},
        {"parameter-indices", {"parameters.out-of-range"}, runParameterIndices},
        {"queries",
         {"queries.visibility", "queries.display-names", "queries.separators", "queries.file-extensions",
          "queries.thumbnail"},
         runQueries,
         true,
         false},
        {"parameter-events", {"queries.parameter-events"}, runParameterEvents},
        {"null-records", {"bad-input.null-records"}, runNullRecords},
        {"null-instance", {"bad-input.null-instance"}, runNullInstance, true, false},
        {"unknown-codes", {"bad-input.unknown-codes"}, runUnknownCodes, true, false},
        {"hostile-values", {"bad-input.hostile-values"}, runHostileValues},
        {"long-text", {"bad-input.long-text"}, runLongText},
        {"lifecycle", {"lifecycle.calls", "lifecycle.gl-state", "lifecycle.gl-errors"}, runLifecycle},
        {"leaks", {"leaks.gl-objects", "leaks.heap"}, runLeaks},
        {"interleaved", {"stability.interleaved"}, runInterleaved},
        {"output", {"output.finite", "output.premultiplied", "output.follows-input"}, runOutput},
        {"timing", {"timing.creation", "timing.frame"}, runTiming},
        {"queries-before-initialise",
         {"host-habits.queries-before-initialise"},
         runQueriesBeforeInitialise,
         false,
         false},
        {"instances-before-initialise",
         {"host-habits.instances-before-initialise"},
         runInstancesBeforeInitialise,
         false},
        {"initialise-again", {"host-habits.initialise-again"}, runInitialiseAgain},
        {"shutdown-order", {"host-habits.shutdown-order"}, runShutdownOrder},
        {"no-resize", {"host-habits.no-resize"}, runNoResize},
        {"resize-every-frame", {"host-habits.resize-every-frame"}, runResizeEveryFrame},
        {"default-framebuffer", {"host-habits.default-framebuffer"}, runDefaultFramebuffer},
        {"two-contexts", {"host-habits.two-contexts"}, runTwoContexts},
        {"two-threads", {"host-habits.two-threads"}, runTwoThreads},
        {"dirty-state", {"host-habits.dirty-state"}, runDirtyState},
        {"input-formats", {"inputs.formats"}, runInputFormats},
        {"input-used-size", {"inputs.used-size"}, runInputUsedSize},
        {"input-sizes", {"inputs.sizes"}, runInputSizes},
    };
    return units;
}

// Looks at how the call's text ends, so rewording an announced call can turn a warning into a
// failure. The length test comes first because the unsigned subtraction would wrap for a call
// shorter than the phrase.
bool crashBeyondContract(const std::string& check, const std::string& call) {
    if (check != "bad-input.null-records") return false;
    // The records a code takes as its argument; holes inside a frame record's texture array are
    // another matter: hosts with an input not connected send those.
    for (const char* null : {"with a null record", "with a null viewport record", "with a null frame record"})
        if (call.size() >= std::strlen(null) &&
            call.compare(call.size() - std::strlen(null), std::string::npos, null) == 0)
            return true;
    return false;
}

const CheckUnit* findUnit(const std::string& name) {
    for (const CheckUnit& unit : checkUnits())
        if (unit.name == name) return &unit;
    return nullptr;
}

namespace {

// A prefix counts only up to a dot: "inputs" matches "inputs.sizes", while "input" does not, since
// the next character is "s". An empty group matches nothing.
bool unitMatches(const CheckUnit& unit, const std::string& group) {
    if (unit.name == group) return true;
    for (const std::string& check : unit.results)
        if (check == group ||
            (check.size() > group.size() && check.compare(0, group.size(), group) == 0 && check[group.size()] == '.'))
            return true;
    return false;
}

}  // namespace

// Every group is checked before *units is touched, so a failure leaves the caller's list as it
// was.
bool selectUnits(const std::string& groups, std::vector<const CheckUnit*>* units, std::string* error) {
    std::vector<std::string> wanted;
    size_t start = 0;
    // Running up to and including the end keeps an empty last group: "leaks," gives "leaks" and
    // "", and the empty one is then refused. An empty string likewise gives one empty group.
    while (start <= groups.size()) {
        const size_t comma = std::min(groups.find(',', start), groups.size());
        wanted.push_back(groups.substr(start, comma - start));
        start = comma + 1;
    }
    for (const std::string& group : wanted) {
        bool found = false;
        for (const CheckUnit& unit : checkUnits()) found = found || unitMatches(unit, group);
        if (!found) {
            *error = group.empty() ? "--only has an empty group" : "no check or group named '" + group + "'";
            return false;
        }
    }
    // Settled over the whole table before anything is added, because the probe must come ahead of
    // the units that wait for it. "queries" picks the units "queries" and "parameter-events"; the
    // second needs an instance, so the result is "instance", "queries", "parameter-events".
    bool needInstance = false;
    for (const CheckUnit& unit : checkUnits())
        for (const std::string& group : wanted)
            needInstance = needInstance || (unit.needsInstance && unitMatches(unit, group));
    units->clear();
    for (const CheckUnit& unit : checkUnits()) {  // in the report's order, each unit once
        // The continue keeps the probe from being added a second time when a group names it as
        // well.
        if (needInstance && unit.name == kInstanceProbeUnit) {
            units->push_back(&unit);
            continue;
        }
        for (const std::string& group : wanted)
            if (unitMatches(unit, group)) {
                units->push_back(&unit);
                break;
            }
    }
    return true;
}

// Leaves `parameters` at 0; runCheckProcessMain fills it in after initialising.
ModuleFacts readModuleFacts(host::PluginModule& plugin) {
    ModuleFacts facts;
    const FFPluginInfo* info = plugin.getInfo();
    if (host::isPointerAnswer(ffPointer(info))) {
        // The name is a fixed-size field that may lack a terminator, so the length is bounded by
        // the field.
        facts.name.assign(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
        facts.type = info->PluginType;
    }
    facts.inputs = facts.type == FF_SOURCE ? 0u : facts.type == FF_MIXER ? 2u : 1u;
    // A plugin that announces its maximum input count is fed that many (a host feeds up to it).
    const uint32_t maximum = plugin.capability(FF_CAP_MAXIMUM_INPUT_FRAMES);
    // An answer above 4 is ignored, and a lower one cannot go under the type's own count: an
    // effect answering 3 gets 3 inputs, a mixer answering 1 still gets 2.
    if (maximum <= 4 && facts.type != FF_SOURCE) facts.inputs = std::max(maximum, facts.type == FF_MIXER ? 2u : 1u);
    return facts;
}

// The exit code tells whether the unit could be run, not whether its checks passed: 2 for an
// unknown unit, 1 when no session opens, otherwise 0, with verdicts going through the probe.
int runCheckProcessMain(const std::string& unitName, const std::string& modulePath, const Options& options) {
    std::FILE* const probeStream = host::prepareExpendableProcess();
    const CheckUnit* unit = findUnit(unitName);
    if (unit == nullptr) {
        std::fprintf(stderr, "glintary validate: no check unit '%s'\n", unitName.c_str());
        return 2;
    }
    Probe probe(probeStream);
    probe.call("load the module and create a GL context");
    std::string error;
    host::SessionOptions sessionOptions;
    sessionOptions.hostGlew = options.hostGlew;
    std::unique_ptr<host::HostSession> session = host::HostSession::open(modulePath, &error, sessionOptions);
    if (!session) {
        probe.unusable(error);
        return 1;
    }
    // The context refers to this very unique_ptr, so a unit that ends the session leaves it null
    // here, which the test after the run relies on.
    UnitContext context{session, probe, options, {}};
    probe.call("information (0) and capabilities (10)");
    context.facts = readModuleFacts(session->plugin());
    if (unit->initialise) {
        probe.call("initialise (34)");
        if (session->plugin().initialise() != FF_SUCCESS) {
            // The unit is not run, so each of its checks is failed here; otherwise they would go
            // without a result.
            for (const std::string& name : unit->results)
                probe.result(name, Verdict::Fail, "not checked: initialise (34) answered FF_FAIL");
            probe.done();
            return 0;
        }
        // Units that start uninitialised skip this and see a count of 0.
        context.facts.parameters = session->plugin().numParameters();
    }
    unit->run(context);
    if (session) {
        probe.call("deinitialise (2)");
        session->plugin().deinitialise();
        probe.call("unload the module");
        // Unloading explicitly before done() keeps a crash in the module's unload code inside an
        // announced call.
        session.reset();
    }
    probe.done();
    return 0;
}

}  // namespace validate

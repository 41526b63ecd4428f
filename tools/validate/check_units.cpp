#include "check_unit.h"

#include "check_process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace validate {

const std::vector<CheckUnit>& checkUnits() {
    static const std::vector<CheckUnit> units = {
        {"identity", {"identity.info", "identity.extended-info", "identity.initialise"}, runIdentity, false},
        {"parameters", {"parameters.table", "parameters.colour-triples"}, runParameterTable},
        {"parameter-indices", {"parameters.out-of-range"}, runParameterIndices},
        {"null-records", {"bad-input.null-records"}, runNullRecords},
        {"null-instance", {"bad-input.null-instance"}, runNullInstance},
        {"unknown-codes", {"bad-input.unknown-codes"}, runUnknownCodes},
        {"hostile-values", {"bad-input.hostile-values"}, runHostileValues},
        {"long-text", {"bad-input.long-text"}, runLongText},
        {"lifecycle", {"lifecycle.calls", "lifecycle.gl-state", "lifecycle.gl-errors"}, runLifecycle},
        {"leaks", {"leaks.gl-objects", "leaks.heap"}, runLeaks},
        {"interleaved", {"stability.interleaved"}, runInterleaved},
        {"output", {"output.finite", "output.premultiplied", "output.follows-input"}, runOutput},
        {"timing", {"timing.creation", "timing.frame"}, runTiming},
    };
    return units;
}

const CheckUnit* findUnit(const std::string& name) {
    for (const CheckUnit& unit : checkUnits())
        if (unit.name == name) return &unit;
    return nullptr;
}

ModuleFacts readModuleFacts(host::PluginModule& plugin) {
    ModuleFacts facts;
    const FFPluginInfo* info = plugin.getInfo();
    if (host::isPointerAnswer(ffPointer(info))) {
        facts.name.assign(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
        facts.type = info->PluginType;
    }
    facts.inputs = facts.type == FF_SOURCE ? 0u : facts.type == FF_MIXER ? 2u : 1u;
    // A plugin that announces its maximum input count is fed that many (a host feeds up to it).
    const uint32_t maximum = plugin.capability(FF_CAP_MAXIMUM_INPUT_FRAMES);
    if (maximum <= 4 && facts.type != FF_SOURCE) facts.inputs = std::max(maximum, facts.type == FF_MIXER ? 2u : 1u);
    return facts;
}

int runCheckProcessMain(const std::string& unitName, const std::string& modulePath, const Options& options) {
    std::FILE* const probeStream = prepareCheckProcess();
    const CheckUnit* unit = findUnit(unitName);
    if (unit == nullptr) {
        std::fprintf(stderr, "glintary validate: no check unit '%s'\n", unitName.c_str());
        return 2;
    }
    Probe probe(probeStream);
    probe.call("load the module and create a GL context");
    std::string error;
    std::unique_ptr<host::HostSession> session = host::HostSession::open(modulePath, &error);
    if (!session) {
        probe.unusable(error);
        return 1;
    }
    UnitContext context{session, probe, options, {}};
    probe.call("information (0) and capabilities (10)");
    context.facts = readModuleFacts(session->plugin());
    if (unit->initialise) {
        probe.call("initialise (34)");
        if (session->plugin().initialise() != FF_SUCCESS) {
            for (const std::string& name : unit->results)
                probe.result(name, Verdict::Fail, "not checked: initialise (34) answered FF_FAIL");
            probe.done();
            return 0;
        }
        context.facts.parameters = session->plugin().numParameters();
    }
    unit->run(context);
    if (session) {
        probe.call("deinitialise (2)");
        session->plugin().deinitialise();
        probe.call("unload the module");
        session.reset();
    }
    probe.done();
    return 0;
}

}  // namespace validate

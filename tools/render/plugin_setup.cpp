/*
 * Brings a plugin from a path to a state ready for rendering, and takes it down again. setUpPlugin
 * opens the session, initialises the module, reads its traits, name and parameter table, and
 * resolves values against that table; closePlugin undoes this. Both work on the caller's
 * PluginSetup, whose session is empty when no plugin is held.
 */
#include "render/plugin_setup.h"

#include <cstring>
#include <iostream>

#include "common/command_line.h"
#include "presets/preset.h"

namespace tools {

std::optional<int> setUpPlugin(const char* command, const std::string& pluginPath, const std::string& presetPath,
                               const std::vector<std::string>& sets, bool hostGlew, PluginSetup* setup) {
    std::string error;
    const std::string path = pluginPath.empty() ? defaultPluginPath() : pluginPath;
    host::SessionOptions options;
    options.hostGlew = hostGlew;
    setup->session = host::HostSession::open(path, &error, options);
    if (!setup->session) return failure(command, error);
    host::PluginModule& plugin = setup->session->plugin();
    if (plugin.initialise() != FF_SUCCESS) {
        setup->session.reset();
        return failure(command, path + ": the plugin failed to initialise");
    }
    setup->traits = host::readModuleTraits(plugin);
    const FFPluginInfo* info = plugin.getInfo();
    FFMixed answer{};
    answer.PointerValue = const_cast<FFPluginInfo*>(info);
    // The answer is checked before `info` is read through. The name is a fixed-size field that may
    // fill its whole length without a terminator, hence strnlen.
    if (host::isPointerAnswer(answer))
        setup->name.assign(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
    setup->table = readParameterTable(plugin);
    std::optional<int> code;
    // The preset goes first so that the --set values land behind it in the list and are applied
    // last. If the preset fails, the --set values are not looked at.
    if (!presetPath.empty() && !loadPreset(presetPath, setup->table, &setup->assignments, &error)) {
        code = failure(command, error);
    } else {
        for (const std::string& set : sets)
            if (!resolveAssignment(set, setup->table, &setup->assignments, &error)) {
                code = usageError(command, error);
                break;
            }
    }
    // From here on the plugin is initialised, so a failure must deinitialise it too. `plugin`
    // refers into the session, so this comes before the reset.
    if (code) {
        plugin.deinitialise();
        setup->session.reset();
    }
    return code;
}

void closePlugin(const char* command, PluginSetup* setup) {
    if (!setup->session) return;
    setup->session->plugin().deinitialise();
    // Read after deinitialise(), so rules broken during it are included, and before the reset,
    // which ends the session that holds the list.
    for (const std::string& violation : setup->session->violations())
        std::cerr << "glintary " << command << ": warning: the plugin broke the GL context contract: " << violation
                  << '\n';
    setup->session.reset();
}

}  // namespace tools

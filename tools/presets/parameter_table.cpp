/*
 * Turns the answers of a plugin module into Parameter records, and works out which module file a
 * program loads by default. readParameterTable walks the indices and readParameter fills one
 * record for each. Names and defaults pass through text or finite on the way, so an unusable
 * answer becomes an empty optional rather than a garbage value. The path functions look only at
 * the file system and need no module loaded.
 */
#include "presets/parameter_table.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "host/platform.h"

namespace tools {

OptionalText text(const char* p) {
    if (!host::isPointerAnswer(ffPointer(p))) return std::nullopt;
    // Copied at once, so the result does not depend on how long the module keeps its own buffer.
    return std::string(p);
}

std::optional<float> finite(FFMixed answer) {
    const float v = ffToFloat(answer);
    return std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
}

std::optional<uint32_t> count(uint32_t answer) {
    return answer == FF_FAIL ? std::nullopt : std::optional<uint32_t>(answer);
}

bool isTextType(uint32_t type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

const char* typeName(uint32_t type) {
    switch (type) {
    case FF_TYPE_BOOLEAN: return "boolean";
    case FF_TYPE_EVENT: return "event";
    case FF_TYPE_RED: return "red";
    case FF_TYPE_GREEN: return "green";
    case FF_TYPE_BLUE: return "blue";
    case FF_TYPE_XPOS: return "xpos";
    case FF_TYPE_YPOS: return "ypos";
    case FF_TYPE_STANDARD: return "standard";
    case FF_TYPE_OPTION: return "option";
    case FF_TYPE_BUFFER: return "buffer";
    case FF_TYPE_INTEGER: return "integer";
    case FF_TYPE_FILE: return "file";
    case FF_TYPE_TEXT: return "text";
    case FF_TYPE_HUE: return "hue";
    case FF_TYPE_SATURATION: return "saturation";
    case FF_TYPE_BRIGHTNESS: return "brightness";
    case FF_TYPE_ALPHA: return "alpha";
    default: return "unknown";
    }
}

Parameter readParameter(host::PluginModule& plugin, uint32_t i) {
    constexpr uint32_t kMaxOptions = 4096;  // guards against a garbage count
    Parameter p;
    p.index = i;
    p.name = text(plugin.parameterName(i));
    p.type = plugin.parameterType(i);
    float min = 0, max = 0;
    // Both ends are stored or neither: a range with one infinite end is left out whole, so in a
    // record built here min and max are set together.
    if (plugin.range(i, &min, &max) == FF_SUCCESS && std::isfinite(min) && std::isfinite(max)) p.min = min, p.max = max;
    const FFMixed def = plugin.parameterDefault(i);
    // The answer is a union, so the type has to choose the member: the bits of a float read as a
    // pointer would give text a meaningless address.
    if (isTextType(p.type))
        p.defaultText = text(static_cast<const char*>(def.PointerValue));
    else if (def.UIntValue != FF_FAIL)
        p.defaultValue = finite(def);
    p.group = plugin.parameterGroup(i);
    p.displayName = readDisplayName(plugin, i, nullptr);
    if (p.type == FF_TYPE_OPTION) {
        const uint32_t n = plugin.numElements(i);
        // FF_FAIL is a huge unsigned number, so without the first test a failed count would run
        // the loop up to the cap. A count of 5000 is cut to 4096 options.
        for (uint32_t e = 0; n != FF_FAIL && e < n && e < kMaxOptions; ++e) {
            const FFMixed value = plugin.elementValue(i, e);
            // An element without a name or value is still added, so a position in options stays
            // the element's index in the module.
            p.options.push_back({text(plugin.elementName(i, e)).value_or(""),
                                 value.UIntValue == FF_FAIL ? std::nullopt : finite(value)});
        }
    }
    if (p.type == FF_TYPE_FILE) {
        const uint32_t n = plugin.numFileExtensions(i);
        for (uint32_t e = 0; n != FF_FAIL && e < n && e < kMaxOptions; ++e)
            if (const OptionalText extension = text(plugin.fileExtension(i, e))) p.extensions.push_back(*extension);
    }
    return p;
}

OptionalText readDisplayName(host::PluginModule& plugin, uint32_t i, void* instance) {
    char buffer[257] = {};  // zeroed: the module adds no terminator
    // The last byte is held back: a name that fills all 256 bytes offered still ends at the zero
    // in the 257th.
    if (plugin.parameterDisplayName(i, buffer, sizeof buffer - 1, instance) != FF_SUCCESS) return std::nullopt;
    return std::string(buffer);
}

std::vector<Parameter> readParameterTable(host::PluginModule& plugin) {
    std::vector<Parameter> table;
    const uint32_t count = plugin.numParameters();
    // Parameter i lands at position i, which presetParameters relies on when it looks up
    // table[index].
    for (uint32_t i = 0; count != FF_FAIL && i < count; ++i) table.push_back(readParameter(plugin, i));
    return table;
}

const char* const kInstalledPluginFolder = "../lib/glintary";

std::string pluginPathForProgram(const std::string& programPath) {
    const size_t slash = programPath.find_last_of("/\\");  // Windows paths separate with backslashes
    const std::string dir = slash == std::string::npos ? "." : programPath.substr(0, slash);
    const std::string file = std::string("/Ovrin_Glintary") + host::kModuleSuffix;
    const std::string beside = dir + file;
    const std::string installed = dir + "/" + kInstalledPluginFolder + file;
    std::error_code error;  // an unreadable folder counts as no plugin there
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
        // For a program in /usr/bin, "/usr/bin/../lib/glintary" plus the file name becomes
        // "/usr/lib/glintary" plus the file name.
        return std::filesystem::path(installed).lexically_normal().string();  // no "bin/.." in messages
    }
    return beside;
}

std::string defaultPluginPath() { return pluginPathForProgram(host::executablePath()); }

}  // namespace tools

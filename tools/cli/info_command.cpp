// `glintary info [--plugin PATH] [--json]`: identity, capabilities and parameter table of any FFGL 2
// module, read through plugMain like a host does (initialise, queries, one instance on a headless
// context for the display texts, deinstantiate, deinitialise).
#include "cli/commands.h"
#include "common/command_line.h"
#include "common/json_writer.h"
#include "media/module_thumbnail.h"
#include "media/picture.h"
#include "media/picture_conversion.h"
#include "presets/parameter_table.h"

#include "host/host_session.h"
#include "host/log_sink.h"
#include "host/module_crash.h"
#include "host/platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>

namespace tools {

namespace {

// Lists longer than this are cut: a broken module may answer any count.
constexpr uint32_t kMaxListed = 256;

// What a host reads of a parameter beyond the table the other commands use.
struct ParameterExtras {
    std::optional<uint32_t> usage;                    // code 32: 0 standard, 1 FFT
    std::optional<uint32_t> elements;                 // code 31
    std::optional<bool> visible;                      // code 45
    std::vector<std::string> extensions;              // codes 43 and 44, file parameters
    std::vector<std::optional<uint32_t>> separators;  // codes 47 and 48: the elements they come before
};

struct Report {
    std::string module;
    std::string name, id;
    uint32_t type = 0, apiMajor = 0, apiMinor = 0;
    std::optional<uint32_t> versionMajor, versionMinor;
    OptionalText description, about, shortName;
    bool setTime = false, topLeft = false;
    std::optional<uint32_t> minInputs, maxInputs;
    std::vector<Parameter> parameters;
    std::vector<ParameterExtras> extras;       // one for each parameter
    std::optional<ModuleThumbnail> thumbnail;  // nothing when the module has none
};

const char* pluginTypeName(uint32_t type) {
    switch (type) {
    case FF_EFFECT: return "effect";
    case FF_SOURCE: return "source";
    case FF_MIXER: return "mixer";
    default: return "unknown";
    }
}

ParameterExtras readExtras(host::PluginModule& plugin, const Parameter& p) {
    ParameterExtras x;
    x.usage = count(plugin.parameterUsage(p.index));
    x.elements = count(plugin.numElements(p.index));
    const uint32_t visibility = plugin.parameterVisibility(p.index);
    if (visibility != FF_FAIL) x.visible = visibility != FF_FALSE;
    if (p.type == FF_TYPE_FILE) {
        const uint32_t n = plugin.numFileExtensions(p.index);
        for (uint32_t e = 0; n != FF_FAIL && e < n && e < kMaxListed; ++e)
            if (const OptionalText ext = text(plugin.fileExtension(p.index, e))) x.extensions.push_back(*ext);
    }
    const uint32_t separators = plugin.numElementSeparators(p.index);
    for (uint32_t k = 0; separators != FF_FAIL && k < separators && k < kMaxListed; ++k)
        x.separators.push_back(count(plugin.elementSeparator(p.index, k).UIntValue));
    return x;
}

// Reads everything; false (and the message printed) when the module is unusable.
// `session` is null where no GL context could be made: then everything but what an instance
// answers is read from the module alone.
bool readReport(host::PluginModule& plugin, host::HostSession* session, Report& r, bool wantPixels) {
    if (plugin.initialise() != FF_SUCCESS) {
        std::cerr << "glintary info: " << r.module << ": the plugin failed to initialise (code 34 answered FF_FAIL)\n";
        return false;
    }
    const FFPluginInfo* info = plugin.getInfo();
    if (!host::isPointerAnswer(ffPointer(info))) {
        std::cerr << "glintary info: " << r.module << ": the plugin answered no information record (code 0)\n";
        plugin.deinitialise();
        return false;
    }
    r.name.assign(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
    r.id.assign(info->PluginUniqueID, strnlen(info->PluginUniqueID, sizeof info->PluginUniqueID));
    r.type = info->PluginType;
    r.apiMajor = info->APIMajorVersion;
    r.apiMinor = info->APIMinorVersion;
    const FFPluginExtendedInfo* extended = plugin.getExtendedInfo();
    if (host::isPointerAnswer(ffPointer(extended))) {
        r.versionMajor = extended->PluginMajorVersion;
        r.versionMinor = extended->PluginMinorVersion;
        r.description = text(extended->Description);
        r.about = text(extended->About);
    }
    r.shortName = text(plugin.shortName());
    auto yes = [](uint32_t answer) { return answer != FF_FALSE && answer != FF_FAIL; };
    r.setTime = yes(plugin.capability(FF_CAP_SET_TIME));
    r.topLeft = yes(plugin.capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION));
    r.minInputs = count(plugin.capability(FF_CAP_MINIMUM_INPUT_FRAMES));
    r.maxInputs = count(plugin.capability(FF_CAP_MAXIMUM_INPUT_FRAMES));

    r.parameters = readParameterTable(plugin);
    for (const Parameter& p : r.parameters) r.extras.push_back(readExtras(plugin, p));
    r.thumbnail = readModuleThumbnail(plugin, wantPixels);

    // A fresh instance holds every default, so its display texts are those of the defaults. Display
    // names are asked of it too: many modules answer code 51 only with an instance. Without one
    // (no GL context, or instantiation fails) the module's own answers stay.
    if (void* instance = session != nullptr ? session->instantiate(64, 64) : nullptr) {
        for (Parameter& p : r.parameters) {
            p.display = text(plugin.parameterDisplay(instance, p.index));
            if (OptionalText name = readDisplayName(plugin, p.index, instance)) p.displayName = std::move(name);
        }
        session->deinstantiate(instance);
    } else if (session != nullptr) {
        std::cerr << "glintary info: warning: no instance could be created (" << session->lastError()
                  << "); display texts are missing\n";
    }
    plugin.deinitialise();
    for (const std::string& v : session != nullptr ? session->violations() : std::vector<std::string>())
        std::cerr << "glintary info: warning: GL context contract: " << v << '\n';
    return true;
}

OrderedJson usageName(const std::optional<uint32_t>& usage) {
    if (!usage) return nullptr;
    return *usage == FF_USAGE_STANDARD ? "standard" : *usage == FF_USAGE_FFT ? "fft" : "unknown";
}

// JSON output of `glintary info --json`, format version 1. Keep it stable: presets are read back
// from it. Fields:
//   format         "glintary-info"
//   formatVersion  1
//   module         the module path as given
//   plugin         object:
//     name           plugin-information name (code 0), up to 16 bytes
//     id             4-character unique id
//     type, typeName 0 "effect", 1 "source", 2 "mixer" (else "unknown")
//     apiMajor, apiMinor          FFGL API version
//     versionMajor, versionMinor  plugin version (code 13), null without extended information
//     description, about          texts of code 13, null when absent
//     shortName      code 33, null when the plugin has none
//   capabilities   object (code 10): setTime (bool), minimumInputFrames, maximumInputFrames
//                  (integers, null on FF_FAIL), topLeftTextureOrientation (bool)
//   parameters     array, in index order, of objects:
//     index          the FFGL parameter index
//     name           code 5 (null if the plugin gives none)
//     type, typeName code 15 and its name: boolean event red green blue xpos ypos standard option
//                    buffer integer file text hue saturation brightness alpha (else "unknown")
//     min, max       code 41, numbers or null
//     default        code 6: a number, or a string for text and file parameters; null if invalid
//     group          code 50, "" when none
//     displayName    code 51, asked of an instance (of the module alone where none can be made),
//                    null when the plugin has no separate display names
//     options        option parameters only: array of {index, name, value} (codes 31, 35, 36)
//     display        code 7 on a fresh instance: display text of the default; null if no instance
//     usage, usageName  code 32: 0 "standard", 1 "fft" (else "unknown"); null on FF_FAIL
//     elements       code 31: the element count (a buffer's N); null on FF_FAIL
//     visible        code 45: whether a host shows it at first; null on FF_FAIL
//     fileExtensions file parameters only: codes 43 and 44, extensions without the dot
//     separators     codes 47 and 48: the element each separator comes before (null on FF_FAIL)
//   thumbnail      code 42: {width, height} of the module's thumbnail, null when it has none
//                  (--thumbnail writes its 0xRRGGBBAA pixel words as a PNG)
// Fields are only ever added, so readers of an earlier file of version 1 read this one.
// Numbers are the shortest decimal text that reads back as the same 32-bit float.
// Texts that are not UTF-8 are read as Latin-1 (see json_writer.h and the README).
void writeJson(const Report& r, std::ostream& out) {
    OrderedJson plugin;
    plugin["name"] = r.name;
    plugin["id"] = r.id;
    plugin["type"] = r.type;
    plugin["typeName"] = pluginTypeName(r.type);
    plugin["apiMajor"] = r.apiMajor;
    plugin["apiMinor"] = r.apiMinor;
    plugin["versionMajor"] = jsonOrNull(r.versionMajor);
    plugin["versionMinor"] = jsonOrNull(r.versionMinor);
    plugin["description"] = jsonOrNull(r.description);
    plugin["about"] = jsonOrNull(r.about);
    plugin["shortName"] = jsonOrNull(r.shortName);
    OrderedJson capabilities;
    capabilities["setTime"] = r.setTime;
    capabilities["minimumInputFrames"] = jsonOrNull(r.minInputs);
    capabilities["maximumInputFrames"] = jsonOrNull(r.maxInputs);
    capabilities["topLeftTextureOrientation"] = r.topLeft;
    OrderedJson parameters = OrderedJson::array();
    for (const Parameter& p : r.parameters) {
        OrderedJson entry;
        entry["index"] = p.index;
        entry["name"] = jsonOrNull(p.name);
        entry["type"] = p.type;
        entry["typeName"] = typeName(p.type);
        entry["min"] = jsonOrNull(p.min);
        entry["max"] = jsonOrNull(p.max);
        entry["default"] = isTextType(p.type) ? jsonOrNull(p.defaultText) : jsonOrNull(p.defaultValue);
        entry["group"] = p.group;
        entry["displayName"] = jsonOrNull(p.displayName);
        if (p.type == FF_TYPE_OPTION) {
            OrderedJson& options = entry["options"] = OrderedJson::array();
            for (size_t e = 0; e < p.options.size(); ++e)
                options.push_back(
                    {{"index", e}, {"name", p.options[e].name}, {"value", jsonOrNull(p.options[e].value)}});
        }
        entry["display"] = jsonOrNull(p.display);
        const ParameterExtras& x = r.extras[&p - r.parameters.data()];
        entry["usage"] = jsonOrNull(x.usage);
        entry["usageName"] = usageName(x.usage);
        entry["elements"] = jsonOrNull(x.elements);
        entry["visible"] = jsonOrNull(x.visible);
        if (p.type == FF_TYPE_FILE) entry["fileExtensions"] = x.extensions;
        OrderedJson& separators = entry["separators"] = OrderedJson::array();
        for (const std::optional<uint32_t>& v : x.separators) separators.push_back(jsonOrNull(v));
        parameters.push_back(std::move(entry));
    }
    OrderedJson thumbnail = nullptr;
    if (r.thumbnail) thumbnail = {{"width", r.thumbnail->width}, {"height", r.thumbnail->height}};
    writeJsonDocument(out, {{"format", "glintary-info"},
                            {"formatVersion", 1},
                            {"module", r.module},
                            {"plugin", plugin},
                            {"capabilities", capabilities},
                            {"parameters", parameters},
                            {"thumbnail", thumbnail}});
}

// Plugin text made safe for one table cell: control characters as C escapes; in quoted form also
// the quote and the backslash.
std::string printable(const std::string& text, bool quoted = false) {
    std::string out = quoted ? "\"" : "";
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (quoted && (c == '"' || c == '\\'))
            out += std::string("\\") + char(c);
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += char(c);
    }
    return quoted ? out + '"' : out;
}
std::string quoted(const OptionalText& t) { return t ? printable(*t, true) : "-"; }
std::string orDash(const OptionalText& t) { return t && !t->empty() ? printable(*t) : "-"; }
std::string orDash(const std::optional<float>& v) { return v ? shortestFloat(*v) : "-"; }

void writeText(const Report& r, std::ostream& out) {
    auto version = [](const std::optional<uint32_t>& a, const std::optional<uint32_t>& b) {
        return a && b ? std::to_string(*a) + "." + std::to_string(*b) : std::string("-");
    };
    auto inputs = [](const std::optional<uint32_t>& v) { return v ? std::to_string(*v) : std::string("?"); };
    out << r.name << "  [" << r.id << "]\n";
    out << "  module        " << r.module << '\n';
    out << "  type          " << pluginTypeName(r.type) << " (" << r.type << ")\n";
    out << "  FFGL API      " << r.apiMajor << '.' << r.apiMinor << '\n';
    out << "  version       " << version(r.versionMajor, r.versionMinor) << '\n';
    out << "  short name    " << orDash(r.shortName) << '\n';
    out << "  description   " << orDash(r.description) << '\n';
    out << "  about         " << orDash(r.about) << '\n';
    out << "  capabilities  set time " << (r.setTime ? "yes" : "no") << ", input frames " << inputs(r.minInputs) << ".."
        << inputs(r.maxInputs) << ", top-left textures " << (r.topLeft ? "yes" : "no") << '\n';
    out << "  thumbnail     "
        << (r.thumbnail ? std::to_string(r.thumbnail->width) + " x " + std::to_string(r.thumbnail->height) : "-")
        << '\n';

    struct Row {
        std::string cells[7];
    };
    std::vector<Row> rows;
    rows.push_back({{"#", "name", "type", "range", "default", "group", "display"}});
    for (const Parameter& p : r.parameters) {
        const std::string range = p.min && p.max ? shortestFloat(*p.min) + " .. " + shortestFloat(*p.max) : "-";
        const std::string def = isTextType(p.type) ? quoted(p.defaultText) : orDash(p.defaultValue);
        rows.push_back({{std::to_string(p.index), orDash(p.name), typeName(p.type), range, def, orDash(p.group),
                         quoted(p.display)}});
    }
    size_t width[7] = {};
    for (const Row& row : rows)
        for (int c = 0; c < 7; ++c) width[c] = std::max(width[c], row.cells[c].size());

    out << "\nParameters (" << r.parameters.size() << ")\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string line = " ";
        for (int c = 0; c < 7; ++c)
            line += ' ' + rows[i].cells[c] + std::string(c < 6 ? width[c] - rows[i].cells[c].size() + 1 : 0, ' ');
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
        if (i == 0) continue;
        const Parameter& p = r.parameters[i - 1];
        if (p.displayName)
            out << std::string(width[0] + 3, ' ') << "display name: " << printable(*p.displayName) << '\n';
        const std::string indent(width[0] + 3, ' ');
        const ParameterExtras& x = r.extras[i - 1];
        if (x.usage && *x.usage == FF_USAGE_FFT)
            out << indent << "usage: FFT, " << (x.elements ? std::to_string(*x.elements) : "?") << " elements\n";
        if (x.visible && !*x.visible) out << indent << "hidden at first\n";
        if (p.type == FF_TYPE_FILE) {
            out << indent << "file extensions:";
            for (const std::string& e : x.extensions) out << ' ' << printable(e);
            out << (x.extensions.empty() ? " any\n" : "\n");
        }
        if (!x.separators.empty()) {
            out << indent << "separators:";
            for (const std::optional<uint32_t>& v : x.separators) out << ' ' << (v ? std::to_string(*v) : "-");
            out << '\n';
        }
        if (!p.options.empty()) {
            out << std::string(width[0] + 3, ' ') << "options:";
            for (size_t e = 0; e < p.options.size(); ++e)
                out << (e ? ", " : " ") << e << ' ' << printable(p.options[e].name, true) << " = "
                    << orDash(p.options[e].value);
            out << '\n';
        }
    }
}

// The thumbnail as a PNG: the module hands 0xRRGGBBAA words with straight alpha, top row first.
bool writeThumbnail(const Report& r, const std::string& path, std::string* error) {
    if (!r.thumbnail) {
        *error = r.module + ": the module has no thumbnail (code 42)";
        return false;
    }
    const Picture picture = fromPixelWords(r.thumbnail->pixels, static_cast<int>(r.thumbnail->width),
                                           static_cast<int>(r.thumbnail->height));
    return writePicture(path, picture, error);
}

}  // namespace

int runInfo(const std::vector<std::string>& args) {
    std::string path;
    bool json = false;
    host::SessionOptions options;
    CLI::App app("Prints the identity, capabilities and parameters of an FFGL 2 plugin module.", "glintary info");
    setUpCommandParser(app);
    app.add_option("--plugin", path, "the module (default: Ovrin_Glintary next to this program)")->type_name("PATH");
    app.add_flag("--json", json, "machine-readable output");
    std::string thumbnailPath;
    app.add_option("--thumbnail", thumbnailPath, "also writes the module's thumbnail (code 42) as a PNG")
        ->type_name("OUT.png");
    addHostGlewFlag(app, &options.hostGlew);
    if (const std::optional<int> code = parseCommandLine(app, "info", args)) return *code;
    if (app.count("--plugin") > 0 && path.empty()) return usageError("info", "--plugin needs a path");
    if (path.empty()) path = defaultPluginPath();
    if (app.count("--thumbnail") > 0 && thumbnailPath.empty())
        return usageError("info", "--thumbnail needs a file name");

    std::string error;
    if (!thumbnailPath.empty() && !checkPictureOutput(thumbnailPath, &error)) return failure("info", error);
    host::reportModuleCrashes("glintary info");
    // The module's own printing must not get into the JSON document or the table.
    std::FILE* const out = host::separateStandardOutput();
    std::unique_ptr<host::HostSession> session = host::HostSession::open(path, &error, options);
    std::unique_ptr<host::PluginModule> alone;
    if (!session) {
        // The module may be fine and only the GL context missing (a machine without a display or
        // driver): the module alone still answers everything but what needs an instance.
        std::string loadError;
        alone = host::PluginModule::load(path, &loadError);
        if (!alone) return failure("info", loadError);
        std::cerr << "glintary info: warning: no GL context (" << error
                  << "); display texts, and display names only an instance gives, are missing\n";
    }
    Report report;
    report.module = path;
    if (!readReport(session ? session->plugin() : *alone, session.get(), report, !thumbnailPath.empty())) return 1;
    if (!thumbnailPath.empty() && !writeThumbnail(report, thumbnailPath, &error)) return failure("info", error);
    for (const std::string& line : host::LogSink::lines()) std::cerr << "glintary info: plugin log: " << line << '\n';
    std::ostringstream text;
    if (json)
        writeJson(report, text);
    else
        writeText(report, text);
    const std::string written = text.str();
    const bool complete = std::fwrite(written.data(), 1, written.size(), out) == written.size();
    return complete && std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace tools

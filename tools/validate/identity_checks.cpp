// identity.*: how the module gets its GL entry points, the information record (0), the extended
// record (13) and initialise (34), read the way a host reads them when it scans its plugin folder.
#include "check_unit.h"

#include <cstring>

namespace validate {
namespace {

// A text the plugin points at, read with a bound: "" with *ok false when it does not end within
// `limit` bytes (a host would read past it).
std::string boundedText(const char* text, size_t limit, bool* ok) {
    // One byte past the limit is looked at, so a text of exactly `limit` characters still counts
    // as ended. With a limit of 60, 60 characters and a NUL give length 60 and ok; 61 or more give
    // 61 and not ok.
    const size_t length = strnlen(text, limit + 1);
    *ok = length <= limit;
    // An overlong text comes back cut to its first `limit` bytes, which checkExtendedInfo relies
    // on to show a shortened description.
    return std::string(text, std::min(length, limit));
}

// A module linked against the system's GLEW expects its host to initialise it (host_glew.h): a
// note when this host did, a warning when --no-host-glew kept it from doing so.
void checkGlEntryPoints(UnitContext& context) {
    const char* const name = "identity.gl-entry-points";
    host::HostSession& session = *context.session;
    // The library's name is asked for only past this point, for a module that does rely on its
    // host.
    if (!session.plugin().reliesOnHostGlew())
        return context.probe.result(name, Verdict::Pass,
                                    "the module loads its own GL entry points (it needs no GLEW from its host)");
    const std::string library = " (" + session.plugin().hostGlewLibrary() + ")";
    if (session.providedGlew())
        return context.probe.result(
            name, Verdict::Note,
            "the module relies on its host to load GL entry points through GLEW; this host did" + library);
    context.probe.result(name, Verdict::Warn,
                         "the module relies on its host to load GL entry points through GLEW" + library +
                             "; --no-host-glew was given, so this host did not");
}

void checkInfo(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    context.probe.call("information (0)");
    const FFPluginInfo* info = plugin.getInfo();
    // Nothing may be read through `info` before this test has passed.
    if (!host::isPointerAnswer(ffPointer(info))) {
        context.probe.result("identity.info", Verdict::Fail, "information (0) answered no record");
        return;
    }
    // Problems are gathered, not returned one by one, so a single result names them all.
    std::vector<std::string> problems;
    if (info->APIMajorVersion != 2)
        problems.push_back("API version " + std::to_string(info->APIMajorVersion) + "." +
                           std::to_string(info->APIMinorVersion) + ", not 2.x");
    // The id is four bytes with no terminator, hence the explicit length. A NUL among them stays
    // in the string and is caught by the loop below.
    std::string id(info->PluginUniqueID, 4);
    // The cast keeps bytes from 0x80 up from comparing as negative where char is signed. The range
    // also excludes the space (0x20), and one message covers several bad bytes.
    for (char c : id)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) {
            problems.push_back("the 4-byte id has a byte that is not a printable character");
            break;
        }
    // The name may fill its whole field without a NUL, so the field's size bounds the read; the
    // padding loop then has nothing to look at.
    const size_t nameLength = strnlen(info->PluginName, sizeof info->PluginName);
    const std::string name(info->PluginName, nameLength);
    if (nameLength == 0) problems.push_back("the name is empty");
    // Starts at the terminator: "Blur", a NUL and an "x" give length 4, and the byte at index 5 is
    // reported.
    for (size_t i = nameLength; i < sizeof info->PluginName; ++i)
        if (info->PluginName[i] != '\0') {
            problems.push_back("the name is not NUL-padded (a byte after its end is not NUL)");
            break;
        }
    const char* const types[] = {"effect", "source", "mixer"};
    if (info->PluginType > FF_MIXER) problems.push_back("unknown plugin type " + std::to_string(info->PluginType));
    // The name is passed on even when other problems will fail the record.
    if (!name.empty()) context.probe.plugin(name);

    if (!problems.empty()) {
        std::string detail = problems.front();
        for (size_t i = 1; i < problems.size(); ++i) detail += "; " + problems[i];
        context.probe.result("identity.info", Verdict::Fail, detail);
        return;
    }
    // Indexing `types` relies on the return above: a type beyond FF_MIXER is already a problem and
    // never gets here.
    context.probe.result("identity.info", Verdict::Pass,
                         "\"" + name + "\", id " + id + ", " + types[info->PluginType] + ", API " +
                             std::to_string(info->APIMajorVersion) + "." + std::to_string(info->APIMinorVersion));
}

void checkExtendedInfo(UnitContext& context) {
    context.probe.call("extended information (13)");
    const FFPluginExtendedInfo* info = context.plugin().getExtendedInfo();
    if (!host::isPointerAnswer(ffPointer(info))) {
        context.probe.result("identity.extended-info", Verdict::Fail, "extended information (13) answered no record");
        return;
    }
    std::vector<std::string> problems;
    // Shared by the bounded reads below and overwritten by each, so it has to be tested right
    // after the call.
    bool ok = true;
    const size_t kLongest = 64 * 1024;
    context.probe.call("extended information (13): reading the description");
    // A null description or about text is accepted. For one that is present only `ok` matters
    // here; the returned copy is dropped.
    if (info->Description != nullptr) {
        boundedText(info->Description, kLongest, &ok);
        if (!ok) problems.push_back("the description does not end within 64 KiB");
    }
    context.probe.call("extended information (13): reading the about text");
    if (info->About != nullptr) {
        boundedText(info->About, kLongest, &ok);
        if (!ok) problems.push_back("the about text does not end within 64 KiB");
    }
    // Only a size without a block is a problem; the block itself is not read.
    if (info->FreeFrameExtendedDataSize != 0 && info->FreeFrameExtendedDataBlock == nullptr)
        problems.push_back("extended data of " + std::to_string(info->FreeFrameExtendedDataSize) +
                           " bytes at a null pointer");
    if (!problems.empty()) {
        // Only the first problem is reported, in the order description, about text, extended data.
        context.probe.result("identity.extended-info", Verdict::Fail, problems.front());
        return;
    }
    std::string detail =
        "version " + std::to_string(info->PluginMajorVersion) + "." + std::to_string(info->PluginMinorVersion);
    if (info->Description != nullptr && *info->Description != '\0') {
        // A description of 61 characters shows its first 60 and an ellipsis; here `ok` false means
        // shortened, not a failure.
        const std::string shown = boundedText(info->Description, 60, &ok);
        detail += ", \"" + shown + (ok ? "\"" : "...\"");
    }
    context.probe.result("identity.extended-info", Verdict::Pass, detail);
}

void checkInitialise(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    context.probe.call("initialise (34)");
    const FFResult first = plugin.initialise();
    if (first != FF_SUCCESS) {
        context.probe.result("identity.initialise", Verdict::Fail,
                             "initialise (34) answered FF_FAIL: hosts drop the plugin");
        return;
    }
    // Hosts unload and load again, or initialise once more after a deinitialise on rescans.
    context.probe.call("deinitialise (2), then initialise (34) again");
    const FFResult deinit = plugin.deinitialise();
    // Runs even when deinitialise failed; the result then names deinitialise first. On a pass the
    // module is left initialised.
    const FFResult second = plugin.initialise();
    if (deinit != FF_SUCCESS || second != FF_SUCCESS) {
        context.probe.result("identity.initialise", Verdict::Fail,
                             deinit != FF_SUCCESS ? "deinitialise (2) answered FF_FAIL"
                                                  : "initialise (34) after deinitialise (2) answered FF_FAIL");
        return;
    }
    context.probe.result("identity.initialise", Verdict::Pass,
                         "initialise (34) and deinitialise (2) answer FF_SUCCESS, also a second time");
}

}  // namespace

// Both records are read before this unit initialises the module. A failed check ends only itself,
// and the next one still runs.
void runIdentity(UnitContext& context) {
    checkGlEntryPoints(context);
    checkInfo(context);
    checkExtendedInfo(context);
    checkInitialise(context);
}

}  // namespace validate

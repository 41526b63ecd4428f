// `glintary gallery [INPUT] -o SHEET.png --vary NAME[=A,B,C]`: one contact sheet of the effect over INPUT
// (or the built-in picture) for each value of one parameter, each cell labelled with its value,
// so settings can be picked by looking. Every cell is the first frame of a new instance.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/command_line.h"
#include "common/interrupt_watcher.h"
#include "common/json_writer.h"
#include "host/module_crash.h"
#include "media/contact_sheet.h"
#include "media/media_kind.h"
#include "media/picture.h"
#include "render/module_inputs.h"
#include "render/plugin_setup.h"
#include "render/render_request.h"
#include "render/still_renderer.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "common/progress_bar.h"
#endif

namespace tools {

namespace {

constexpr int kCellWidth = 320;
// Bounds the values of a sheet, --columns and the listing of an integer's whole range. The error
// messages spell out 64, so they have to change with it.
constexpr int kMaxCells = 64;

// The qualified call reaches the two-argument function of the outer namespace; unqualified, the
// name would find this wrapper first.
int usageError(const std::string& message) { return tools::usageError("gallery", message); }
int failure(const std::string& message) { return tools::failure("gallery", message); }

std::string trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    const std::size_t end = s.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
}

// Empty pieces are kept, so n commas give n + 1 values: "a, b" gives "a" and "b", "a,,b" has an
// empty value in the middle, and an empty text gives one empty value. Judging them is left to
// resolveValue() in planAxis().
std::vector<std::string> splitValues(const std::string& text) {
    std::vector<std::string> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        values.push_back(trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) return values;
        start = comma + 1;
    }
}

// The values to show for --vary NAME without a list: every option, 0 and 1 for a boolean, the whole
// numbers of an integer's range (five across it when they do not fit a sheet), five across a
// numeric range (0 to 1 for a standard parameter that declares none).
bool defaultValues(const Parameter& p, std::vector<std::string>* values, std::string* error) {
    const std::string name = p.name.value_or("");
    if (p.type == FF_TYPE_EVENT) {
        *error = "\"" + name + "\" is an event, which a still cannot show; fire it with glintary render --trigger";
        return false;
    }
    std::optional<float> min = p.min, max = p.max;
    // The range counts only when both ends are declared; a standard parameter with just one of
    // them gets 0 to 1 as well.
    if (!(min && max) && p.type == FF_TYPE_STANDARD) min = 0.0f, max = 1.0f;
    if (p.type == FF_TYPE_OPTION) {
        for (const Option& option : p.options) values->push_back(option.name);
    } else if (p.type == FF_TYPE_BOOLEAN) {
        *values = {"0", "1"};
    } else if (p.type == FF_TYPE_INTEGER && min && max && *max > *min) {
        // Rounds inward to stay within the declared range: 0.5 to 3.2 gives 1, 2, 3. A range with
        // no whole number in it, such as 0.2 to 0.8, gives low 1 and high 0, so the loop adds
        // nothing and the check for an empty list reports it.
        const long low = std::lround(std::ceil(*min)), high = std::lround(std::floor(*max));
        const bool all = high - low + 1 <= kMaxCells;
        for (int k = 0; all ? low + k <= high : k <= 4; ++k) {
            // 0 to 63 is 64 numbers and is listed whole. 0 to 99 is too many, so k = 0 to 4 gives
            // 0, 24.75, 49.5, 74.25 and 99, rounded to 0, 25, 50, 74 and 99.
            const long v = all ? low + k : std::lround(low + (high - low) * k / 4.0);
            values->push_back(std::to_string(v));
        }
    } else if (!isTextType(p.type) && min && max && *max > *min) {
        for (int k = 0; k <= 4; ++k) values->push_back(shortestFloat(*min + (*max - *min) * k / 4.0f));
    }
    // Also reached by text parameters, by an option parameter without options and by a range whose
    // ends are missing, equal or reversed.
    if (values->empty()) {
        *error = "\"" + name + "\" has no options or range to go through; list values: --vary \"" + name + "=A,B,C\"";
        return false;
    }
    return true;
}

struct GalleryArguments {
    std::vector<std::string> inputs;  // pictures or "@test"; none: the test picture for each input needed
    std::string output, vary, plugin, preset;
    float bpm = host::kDefaultBpm;
    host::HostTimeUnit hostTimeUnit = host::kDefaultHostTimeUnit;
    std::vector<std::string> sets;
    int columns = 0;            // 0: up to 5
    int width = 0, height = 0;  // of a cell; 0: from the input's proportions
    bool quiet = false, hostGlew = true;
};

// Nothing when the arguments are good; otherwise the exit code (0 after --help, 2 after the line).
std::optional<int> parseGalleryArguments(const std::vector<std::string>& args, GalleryArguments* parsed) {
    // These references fill *parsed directly. Size, columns and tempo are taken as text first, so
    // that the checks below can quote what was typed.
    std::vector<std::string>& inputs = parsed->inputs;
    std::vector<std::string> varies;
    std::string sizeText, columnsText, bpmText;
    std::string& output = parsed->output;
    CLI::App app(
        "A contact sheet of the module over its INPUTs (PNG or JPEG pictures or @test, the built-in test\n"
        "picture; an effect takes one, a mixer two, a source none; without INPUT the test picture for each),\n"
        "one labelled cell per value of one parameter.",
        "glintary gallery");
    setUpCommandParser(app);
    app.add_option("INPUT", inputs, "PNG or JPEG pictures or @test (default: the built-in test picture)")
        ->type_name("");
    app.add_option("-o,--output", output, "the sheet, a PNG")->type_name("SHEET.png");
    // A vector option would go on taking the arguments after it; allow_extra_args(false) holds
    // each --vary to one, so in `--vary Palette photo.png` the picture stays an INPUT. The vector
    // keeps repeated uses, which are counted and refused below.
    app.add_option("--vary", varies,
                   "NAME: every option of an option parameter, 0 and 1 for a boolean, the whole numbers of an "
                   "integer, or five values across the range of a numeric one (0 to 1 when it declares none) "
                   "(--vary Palette, --vary \"Halo Ring\"); NAME=A,B,C: these values, in any form --set takes "
                   "(--vary \"Dot Size=0.003,0.006,0.012\")")
        ->type_name("NAME[=A,B,C]")
        ->allow_extra_args(false);
    app.add_option("--size", sizeText, "size of each cell (default 320 wide, in the input's proportions)")
        ->type_name("WxH");
    app.add_option("--columns", columnsText, "cells per row (default: up to 5)")->type_name("N");
    app.add_option("--set", parsed->sets, "another parameter, as for glintary render")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("--preset", parsed->preset, "the other parameters from a preset, as for glintary render")
        ->type_name("FILE.json");
    app.add_option("--bpm", bpmText, "the tempo sent to the module, as for glintary render")->type_name("N");
    app.add_flag("-q,--quiet", parsed->quiet, "no progress bar");
    app.add_option("--plugin", parsed->plugin, "the module (default: Ovrin_Glintary next to this program)")
        ->type_name("PATH");
    addHostGlewFlag(app, &parsed->hostGlew);
    addHostTimeUnitOption(app, &parsed->hostTimeUnit);
    if (const std::optional<int> code = parseCommandLine(app, "gallery", args)) return code;

    // Tells an option given with an empty text from one left out: `--plugin ""` is an error, while
    // no --plugin means the default module.
    auto given = [&](const char* name) { return app.count(name) > 0; };
    if (given("--bpm") && !parseBpm(bpmText, &parsed->bpm))
        return usageError("--bpm takes a tempo above 0 to 999, got '" + bpmText + "'");
    if (given("--output") && output.empty()) return usageError("-o needs a file name");
    for (const std::string& v : varies)
        if (trim(v).empty()) return usageError("--vary needs NAME or NAME=A,B,C");
    if (varies.size() > 1) return usageError("one --vary per sheet");
    parsed->vary = varies.empty() ? std::string() : varies[0];
    if (given("--preset") && parsed->preset.empty()) return usageError("--preset needs a file name");
    if (given("--plugin") && parsed->plugin.empty()) return usageError("--plugin needs a path");
    if (given("--columns")) {
        char* end = nullptr;
        // The end pointer catches "4x", and "abc" fails as 0. A number too big for long comes back
        // as the largest long, which the upper limit refuses.
        const long n = std::strtol(columnsText.c_str(), &end, 10);
        if (columnsText.empty() || *end != '\0' || n < 1 || n > kMaxCells)
            return usageError("--columns takes 1 to 64, got '" + columnsText + "'");
        parsed->columns = static_cast<int>(n);
    }
    if (output.empty()) return usageError("no output: give -o SHEET.png");
    if (parsed->vary.empty()) return usageError("nothing to vary: give --vary NAME or --vary \"NAME=A,B,C\"");
    // Only the kind of each input is checked here; how many the module takes is known once it is
    // loaded, so fitInputs() settles that later.
    for (const std::string& input : inputs)
        if (!isTestPictureInput(input) && mediaKind(input) != MediaKind::Picture)
            return usageError("the gallery takes PNG or JPEG pictures or @test as inputs, got '" + input + "'");
    if (given("--size")) {
        if (!parseSize(sizeText, &parsed->width, &parsed->height))
            return usageError("--size takes WxH with each side from 1 to 16384, got '" + sizeText + "'");
    }

    return std::nullopt;
}

// The axis: one parameter and its values, each checked like a --set value, and the settings of
// each cell. Null and *error when the parameter or a value does not do.
const Parameter* planAxis(const std::string& vary, const PluginSetup& setup, std::vector<std::string>* values,
                          std::vector<std::vector<Assignment>>* cellSettings, std::string* error) {
    // Splits at the first '=', so a value may hold another one: "Dot Size=0.003,0.006" is the name
    // "Dot Size" and two values. Without '=' the whole text is the name.
    const std::size_t equals = vary.find('=');
    const std::string name = trim(vary.substr(0, equals));
    const Parameter* varied = findParameter(name, setup.table, error);
    // Each step that fails sets *error and nulls `varied`, which makes the later steps skip
    // themselves, so the first message is the one reported.
    if (varied != nullptr) {
        if (equals != std::string::npos)
            *values = splitValues(vary.substr(equals + 1));
        else if (!defaultValues(*varied, values, error))
            varied = nullptr;
    }
    if (varied != nullptr && values->size() > static_cast<std::size_t>(kMaxCells)) {
        *error = "at most 64 values per sheet";
        varied = nullptr;
    }
    for (std::size_t i = 0; varied != nullptr && i < values->size(); ++i) {
        // Each cell starts from a fresh copy of the --preset and --set assignments, so no value
        // carries over to the next cell. Entry i belongs to values[i]. As the whole list is
        // resolved before any rendering, a bad last value costs no render time. After a failure
        // the list is incomplete and the caller must drop it.
        std::vector<Assignment> settings = setup.assignments;
        if (!resolveValue(*varied->name, (*values)[i], setup.table, &settings, error)) varied = nullptr;
        cellSettings->push_back(settings);
    }
    return varied;
}

// One cell per value, rendered with its settings. False and *error when a render fails.
bool renderCells(const GalleryArguments& a, PluginSetup& setup, const std::vector<Picture>& pictures,
                 const std::vector<std::string>& values, const std::vector<std::vector<Assignment>>& cellSettings,
                 std::vector<SheetCell>* cells, std::string* error) {
#ifdef GLINTARY_TOOL_VIDEO
    ProgressBar progress(static_cast<long>(values.size()), !a.quiet);
#else
    (void)a.quiet;
#endif
    StillFrame frame;
    frame.width = a.width;
    frame.height = a.height;
    frame.bpm = a.bpm;
    frame.hostTimeUnit = a.hostTimeUnit;
    // An interrupt ends the loop early and the function still returns true, with fewer cells than
    // values. The caller has to ask InterruptWatcher before it uses the cells.
    for (std::size_t i = 0; i < values.size() && !InterruptWatcher::interrupted(); ++i) {
        SheetCell cell;
        cell.label = values[i];
        if (!renderStill(*setup.session, setup.traits, pictures, frame, cellSettings[i], &cell.picture, error))
            return false;
        cells->push_back(std::move(cell));
#ifdef GLINTARY_TOOL_VIDEO
        progress.update(static_cast<long>(i + 1));
#endif
    }
#ifdef GLINTARY_TOOL_VIDEO
    progress.finish();
#endif
    return true;
}

}  // namespace

// Once setUpPlugin() has succeeded, each way out goes through closePlugin(). Wrong inputs or a
// wrong --vary found only with the module loaded still count as usage errors; loading, rendering
// and writing problems are failures.
int runGallery(const std::vector<std::string>& args) {
    GalleryArguments a;
    if (const std::optional<int> code = parseGalleryArguments(args, &a)) return *code;

    host::reportModuleCrashes("glintary gallery");
    std::string error;
    if (!checkPictureOutput(a.output, &error)) return failure(error);  // before anything is rendered
    // Before the GL context, whose driver threads must inherit the blocked signals.
    InterruptWatcher interrupts("glintary gallery");
    PluginSetup setup;
    if (const std::optional<int> code = setUpPlugin("gallery", a.plugin, a.preset, a.sets, a.hostGlew, &setup))
        return *code;
    std::vector<Picture> pictures;
    // 320 x 180, the cell for a module that takes no picture to borrow proportions from.
    const PictureSize cell{kCellWidth, kCellWidth * 9 / 16};
    if (!fitInputs(setup, &a.inputs, &error)) {
        closePlugin("gallery", &setup);
        return usageError(error);
    }
    if (!loadStillInputs(a.inputs, PictureSize{a.width, a.height}, cell, &pictures, &error)) {
        closePlugin("gallery", &setup);
        return failure(error);
    }
    // Without --size the first picture sets the proportions: 1920 x 1080 gives 320 x 180. A strip
    // of 1000 x 1 would round to height 0, hence the minimum of 1. This must come before
    // renderCells(), which copies the size into its frame.
    if (a.width == 0) {
        const Picture* first = pictures.empty() ? nullptr : &pictures.front();
        a.width = kCellWidth;
        a.height = first ? std::max(1, static_cast<int>(std::lround(double(kCellWidth) * first->height / first->width)))
                         : cell.height;
    }
    std::vector<std::string> values;
    std::vector<std::vector<Assignment>> cellSettings;
    // Needs the module's parameter table, so a misspelt name or value shows up only now, but still
    // before the first render.
    const Parameter* varied = planAxis(a.vary, setup, &values, &cellSettings, &error);
    if (varied == nullptr) {
        closePlugin("gallery", &setup);
        return usageError("--vary: " + error);
    }
    std::vector<SheetCell> cells;
    // The result is kept rather than tested at once, so that the plugin is closed whether
    // rendering worked or not.
    const bool rendered = renderCells(a, setup, pictures, values, cellSettings, &cells, &error);
    closePlugin("gallery", &setup);
    // Tested before `rendered`, because an interrupted run also reports success and would
    // otherwise leave a partial sheet. The exit code follows the shell's convention: SIGINT, 2,
    // gives 130.
    if (const int sig = InterruptWatcher::received()) {
        std::cerr << "glintary gallery: interrupted; '" << a.output << "' was not written\n";
        return 128 + sig;
    }
    if (!rendered) return failure(error);

    // Three cells make one row of three; twelve make rows of 5, 5 and 2.
    const int perRow = a.columns ? a.columns : std::min<int>(5, static_cast<int>(cells.size()));
    // `varied` was looked up in setup.table and is read here after closePlugin(), which therefore
    // has to leave that table in place.
    const Picture sheet = composeSheet(*varied->name, cells, perRow);
    if (!writePicture(a.output, sheet, &error)) return failure(error);
    return 0;
}

}  // namespace tools

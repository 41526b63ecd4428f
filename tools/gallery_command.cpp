// `glintary gallery [INPUT] -o SHEET.png --vary NAME[=A,B,C]`: one contact sheet of the effect over INPUT
// (or the built-in picture) for each value of one parameter, each cell labelled with its value,
// so settings can be picked by looking. Every cell is the first frame of a new instance.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "contact_sheet.h"
#include "host/module_crash.h"
#include "json_writer.h"
#include "media_kind.h"
#include "picture.h"
#include "plugin_setup.h"
#include "still_renderer.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "progress_bar.h"
#endif

namespace tools {

namespace {

// The help text of --size repeats this number.
constexpr int kCellWidth = 320;
// Limits both the values on a sheet and --columns. The two error messages spell out 64, so they
// must change with it.
constexpr int kMaxCells = 64;

// These fill in the command's name. The tools:: prefix is needed: without it the call would find
// this one-argument function first and not compile.
int usageError(const std::string& message) { return tools::usageError("gallery", message); }
int failure(const std::string& message) { return tools::failure("gallery", message); }

// Strips spaces and tabs only. Text made of nothing else has no first character to keep and comes
// back empty.
std::string trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    const std::size_t end = s.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
}

// Keeps empty pieces, so "0.1, 0.2," gives "0.1", "0.2" and "". Even empty text yields one (empty)
// value, so the result is never an empty list. A value cannot itself contain a comma.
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

// The values to show for --vary NAME without a list.
bool defaultValues(const Parameter& p, std::vector<std::string>* values, std::string* error) {
    if (p.type == FF_TYPE_OPTION) {
        for (const Option& option : p.options) values->push_back(option.name);
    } else if (p.type == FF_TYPE_BOOLEAN) {
        *values = {"0", "1"};
    } else if (!isTextType(p.type) && p.min && p.max && *p.max > *p.min) {
        // Five evenly spaced values with both ends included: a range of 0 to 1 gives 0, 0.25, 0.5,
        // 0.75 and 1. As shortestFloat keeps the exact float, the label on the cell is the value
        // that was set.
        for (int k = 0; k <= 4; ++k) values->push_back(shortestFloat(*p.min + (*p.max - *p.min) * k / 4.0f));
    }
    // Reached with nothing for text parameters, for numeric ones without a usable range and for
    // options without entries. Failing here guarantees the caller at least one value.
    if (values->empty()) {
        *error = "\"" + p.name.value_or("") + "\" has no options or range to go through; list values: --vary \"" +
                 p.name.value_or("") + "=A,B,C\"";
        return false;
    }
    return true;
}

}  // namespace

// Works from cheap checks to costly steps: the command line, the picture, the plugin, the values,
// then the rendering. Once setUpPlugin has succeeded, each way out must go through closePlugin, so
// a new early return below that point needs the call too.
int runGallery(const std::vector<std::string>& args) {
    std::vector<std::string> inputs, varies, sets;
    std::string output, plugin, preset, sizeText, columnsText;
    bool quiet = false, hostGlew = true;
    CLI::App app(
        "A contact sheet of the effect over INPUT (PNG or JPEG; without INPUT a built-in test picture), one\n"
        "labelled cell per value of one parameter.",
        "glintary gallery");
    setUpCommandParser(app);
    app.add_option("INPUT", inputs, "a PNG or JPEG picture (default: a built-in test picture)")->type_name("");
    app.add_option("-o,--output", output, "the sheet, a PNG")->type_name("SHEET.png");
    app.add_option("--vary", varies,
                   "NAME: every option of an option parameter, or five values across the range of a numeric one "
                   "(--vary Palette, --vary \"Halo Ring\"); NAME=A,B,C: these values, in any form --set takes "
                   "(--vary \"Dot Size=0.003,0.006,0.012\")")
        ->type_name("NAME[=A,B,C]")
        ->allow_extra_args(false);
    app.add_option("--size", sizeText, "size of each cell (default 320 wide, in the input's proportions)")
        ->type_name("WxH");
    app.add_option("--columns", columnsText, "cells per row (default: up to 5)")->type_name("N");
    app.add_option("--set", sets, "another parameter, as for glintary render")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("--preset", preset, "the other parameters from a preset, as for glintary render")
        ->type_name("FILE.json");
    app.add_flag("-q,--quiet", quiet, "no progress bar");
    app.add_option("--plugin", plugin, "the module (default: Ovrin_Glintary next to this program)")->type_name("PATH");
    addHostGlewFlag(app, &hostGlew);
    // A code here ends the command at once; an empty result means carry on.
    if (const std::optional<int> code = parseCommandLine(app, "gallery", args)) return *code;

    // Tells an option given with empty text from one left out, so -o "" and a missing -o get
    // different messages.
    auto given = [&](const char* name) { return app.count(name) > 0; };
    if (inputs.size() > 1) return usageError("only one input picture, got '" + inputs[0] + "' and '" + inputs[1] + "'");
    const std::string input = inputs.empty() ? std::string() : inputs[0];
    if (given("--output") && output.empty()) return usageError("-o needs a file name");
    for (const std::string& v : varies)
        if (trim(v).empty()) return usageError("--vary needs NAME or NAME=A,B,C");
    if (varies.size() > 1) return usageError("one --vary per sheet");
    const std::string vary = varies.empty() ? std::string() : varies[0];
    if (given("--preset") && preset.empty()) return usageError("--preset needs a file name");
    if (given("--plugin") && plugin.empty()) return usageError("--plugin needs a path");
    // 0 means not given; the number per row is then chosen from the count of cells.
    int columns = 0;
    if (given("--columns")) {
        char* end = nullptr;
        const long n = std::strtol(columnsText.c_str(), &end, 10);
        // end stops at the first character that is not part of the number, so "4x" is refused. A
        // number too big for long comes back as the largest long and fails the upper limit, which
        // also makes the cast to int below lossless.
        if (columnsText.empty() || *end != '\0' || n < 1 || n > kMaxCells)
            return usageError("--columns takes 1 to 64, got '" + columnsText + "'");
        columns = static_cast<int>(n);
    }
    if (output.empty()) return usageError("no output: give -o SHEET.png");
    if (vary.empty()) return usageError("nothing to vary: give --vary NAME or --vary \"NAME=A,B,C\"");
    if (!input.empty() && mediaKind(input) != MediaKind::Picture)
        return usageError("the gallery takes a PNG or JPEG picture as input, got '" + input + "'");
    // A width of 0 means that no --size was given; parseSize accepts no side below 1.
    int width = 0, height = 0;
    if (given("--size")) {
        if (!parseSize(sizeText, &width, &height))
            return usageError("--size takes WxH with each side from 1 to 16384, got '" + sizeText + "'");
    }

    Picture picture;
    std::string error;
    if (!input.empty()) {
        if (!loadPicture(input, &picture, &error)) return failure(error);
    } else {
        // Without --size the built-in picture is made at 320 by 180, so the height worked out
        // below is 180 again.
        picture = makeTestPicture(width ? width : kCellWidth, height ? height : kCellWidth * 9 / 16);
    }
    if (width == 0) {
        width = kCellWidth;
        // Keeps the input's proportions: 1920x1080 gives 320x180. A very flat picture, such as
        // 4000x5, would round to height 0, hence the minimum of 1.
        height = std::max(1, static_cast<int>(std::lround(double(kCellWidth) * picture.height / picture.width)));
    }

    host::reportModuleCrashes("glintary gallery");
    PluginSetup setup;
    if (const std::optional<int> code = setUpPlugin("gallery", plugin, preset, sets, hostGlew, &setup)) return *code;

    // The axis: one parameter and its values, each checked like a --set value.
    const std::size_t equals = vary.find('=');
    // Without '=', equals is npos and substr takes the whole text as the name. Only the first '='
    // splits, so later ones stay in the values.
    const std::string name = trim(vary.substr(0, equals));
    // From here to the check after the loop, a null varied means that a step failed and error says
    // why. Each step tests it first, so the first reason is the one reported and the plugin is
    // closed in one place.
    const Parameter* varied = findParameter(name, setup.table, &error);
    std::vector<std::string> values;
    if (varied != nullptr) {
        if (equals != std::string::npos)
            values = splitValues(vary.substr(equals + 1));
        else if (!defaultValues(*varied, &values, &error))
            varied = nullptr;
    }
    if (varied != nullptr && values.size() > static_cast<std::size_t>(kMaxCells)) {
        error = "at most 64 values per sheet";
        varied = nullptr;
    }
    std::vector<std::vector<Assignment>> cellSettings;
    // Resolves the whole list before anything is rendered, so a bad last value is reported without
    // waiting for the cells before it. cellSettings[i] belongs to values[i].
    for (std::size_t i = 0; varied != nullptr && i < values.size(); ++i) {
        // Each cell starts from a fresh copy of the shared settings; reusing one list would carry
        // the values of earlier cells along.
        std::vector<Assignment> settings = setup.assignments;
        if (!resolveValue(*varied->name, values[i], setup.table, &settings, &error)) varied = nullptr;
        cellSettings.push_back(settings);
    }
    if (varied == nullptr) {
        closePlugin("gallery", &setup);
        return usageError("--vary: " + error);
    }

    std::vector<SheetCell> cells;
#ifdef GLINTARY_TOOL_VIDEO
    ProgressBar progress(static_cast<long>(values.size()), !quiet);
#else
    (void)quiet;
#endif
    for (std::size_t i = 0; i < values.size(); ++i) {
        SheetCell cell;
        cell.label = values[i];
        if (!renderStill(*setup.session, picture, width, height, cellSettings[i], &cell.picture, &error)) {
            closePlugin("gallery", &setup);
            return failure(error);
        }
        cells.push_back(std::move(cell));
#ifdef GLINTARY_TOOL_VIDEO
        // Counts finished cells, hence i + 1: the last call passes the total.
        progress.update(static_cast<long>(i + 1));
#endif
    }
#ifdef GLINTARY_TOOL_VIDEO
    progress.finish();
#endif
    closePlugin("gallery", &setup);

    // Three values make one row of 3, twelve make rows of 5, 5 and 2. There is at least one cell
    // here, so perRow is never 0.
    const int perRow = columns ? columns : std::min<int>(5, static_cast<int>(cells.size()));
    const Picture sheet = composeSheet(*varied->name, cells, perRow);
    // The output is first touched here, so a cell that fails to render leaves an existing sheet as
    // it was.
    if (!writePng(output, sheet, &error)) return failure(error);
    return 0;
}

}  // namespace tools

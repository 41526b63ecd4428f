// `glintary gallery [INPUT] -o SHEET.png --vary NAME[=A,B,C]`: one contact sheet of the effect over INPUT
// (or the built-in picture) for each value of one parameter, each cell labelled with its value,
// so settings can be picked by looking. Every cell is the first frame of a new instance.
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "contact_sheet.h"
#include "json_writer.h"
#include "media_kind.h"
#include "picture.h"
#include "render_request.h"
#include "still_renderer.h"
#ifdef GLINTARY_TOOL_VIDEO
#include "progress_bar.h"
#endif

namespace tools {

const char* const kGalleryUsage =
    "glintary gallery [INPUT] -o SHEET.png --vary NAME[=A,B,C] [options]\n"
    "  A contact sheet of the effect over INPUT (PNG or JPEG; without INPUT a built-in test\n"
    "  picture), one labelled cell per value of one parameter.\n"
    "  --vary NAME         every option of an option parameter, or five values across the range\n"
    "                      of a numeric one (--vary Palette, --vary \"Halo Ring\")\n"
    "  --vary NAME=A,B,C   these values, in any form --set takes (--vary \"Dot Size=0.003,0.006,0.012\")\n"
    "  --size WxH          size of each cell (default 320 wide, in the input's proportions)\n"
    "  --columns N         cells per row (default: up to 5)\n"
    "  --set NAME=VALUE, --preset FILE.json   the other parameters, as for glintary render\n"
    "  --quiet, -q         no progress bar\n"
    "  --plugin PATH       the module (default: Ovrin_Glintary next to this program)\n";

namespace {

constexpr int kCellWidth = 320;
constexpr int kMaxCells = 64;

int usageError(const std::string& message) {
    std::cerr << "glintary gallery: " << message << '\n';
    return 2;
}

int failure(const std::string& message) {
    std::cerr << "glintary gallery: " << message << '\n';
    return 1;
}

std::string trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    const std::size_t end = s.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
}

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
        for (int k = 0; k <= 4; ++k) values->push_back(shortestFloat(*p.min + (*p.max - *p.min) * k / 4.0f));
    }
    if (values->empty()) {
        *error = "\"" + p.name.value_or("") + "\" has no options or range to go through; list values: --vary \"" +
                 p.name.value_or("") + "=A,B,C\"";
        return false;
    }
    return true;
}

}  // namespace

int runGallery(const std::vector<std::string>& args) {
    std::string input, output, plugin, preset, vary, sizeText;
    std::vector<std::string> sets;
    int columns = 0;
    bool quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const std::string& name, std::string* out) {
            if (a == name) {
                if (i + 1 >= args.size()) return false;
                *out = args[++i];
                return true;
            }
            if (a.rfind(name + "=", 0) == 0) {
                *out = a.substr(name.size() + 1);
                return true;
            }
            return false;
        };
        std::string v;
        if (a == "-o" || a == "--output" || a.rfind("--output=", 0) == 0) {
            if (!value(a == "-o" ? "-o" : "--output", &v) || v.empty()) return usageError("-o needs a file name");
            output = v;
        } else if (a == "--vary" || a.rfind("--vary=", 0) == 0) {
            if (!value("--vary", &v) || trim(v).empty()) return usageError("--vary needs NAME or NAME=A,B,C");
            if (!vary.empty()) return usageError("one --vary per sheet");
            vary = v;
        } else if (a == "--set" || a.rfind("--set=", 0) == 0) {
            if (!value("--set", &v)) return usageError("--set needs NAME=VALUE");
            sets.push_back(v);
        } else if (a == "--preset" || a.rfind("--preset=", 0) == 0) {
            if (!value("--preset", &v) || v.empty()) return usageError("--preset needs a file name");
            preset = v;
        } else if (a == "--plugin" || a.rfind("--plugin=", 0) == 0) {
            if (!value("--plugin", &v) || v.empty()) return usageError("--plugin needs a path");
            plugin = v;
        } else if (a == "--size" || a.rfind("--size=", 0) == 0) {
            if (!value("--size", &v)) return usageError("--size needs WxH");
            sizeText = v;
        } else if (a == "--columns" || a.rfind("--columns=", 0) == 0) {
            char* end = nullptr;
            const long n = value("--columns", &v) ? std::strtol(v.c_str(), &end, 10) : 0;
            if (v.empty() || *end != '\0' || n < 1 || n > kMaxCells) return usageError("--columns takes 1 to 64, got '" + v + "'");
            columns = static_cast<int>(n);
        } else if (a == "--quiet" || a == "-q") {
            quiet = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kGalleryUsage;
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "' (see glintary gallery --help)");
        } else if (input.empty()) {
            input = a;
        } else {
            return usageError("only one input picture, got '" + input + "' and '" + a + "'");
        }
    }
    if (output.empty()) return usageError("no output: give -o SHEET.png");
    if (vary.empty()) return usageError("nothing to vary: give --vary NAME or --vary \"NAME=A,B,C\"");
    if (!input.empty() && mediaKind(input) != MediaKind::Picture)
        return usageError("the gallery takes a PNG or JPEG picture as input, got '" + input + "'");
    int width = 0, height = 0;
    if (!sizeText.empty()) {
        if (!parseSize(sizeText, &width, &height))
            return usageError("--size takes WxH with each side from 1 to 16384, got '" + sizeText + "'");
    }

    Picture picture;
    std::string error;
    if (!input.empty()) {
        if (!loadPicture(input, &picture, &error)) return failure(error);
    } else {
        picture = makeTestPicture(width ? width : kCellWidth, height ? height : kCellWidth * 9 / 16);
    }
    if (width == 0) {
        width = kCellWidth;
        height = std::max(1, static_cast<int>(std::lround(double(kCellWidth) * picture.height / picture.width)));
    }

    PluginSetup setup;
    const int code = setUpPlugin("gallery", plugin, preset, sets, &setup);
    if (code != -1) return code;

    // The axis: one parameter and its values, each checked like a --set value.
    const std::size_t equals = vary.find('=');
    const std::string name = trim(vary.substr(0, equals));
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
    for (std::size_t i = 0; varied != nullptr && i < values.size(); ++i) {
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
        progress.update(static_cast<long>(i + 1));
#endif
    }
#ifdef GLINTARY_TOOL_VIDEO
    progress.finish();
#endif
    closePlugin("gallery", &setup);

    const int perRow = columns ? columns : std::min<int>(5, static_cast<int>(cells.size()));
    const Picture sheet = composeSheet(*varied->name, cells, perRow);
    if (!writePng(output, sheet, &error)) return failure(error);
    return 0;
}

}  // namespace tools

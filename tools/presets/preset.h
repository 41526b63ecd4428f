// Presets: parameter values by name in a JSON file, read with the same rules as --set and written
// back by --save-preset. Two forms are read:
//
//   1. The preset form, which --save-preset writes:
//        { "format": "glintary-preset", "formatVersion": 1,
//          "parameters": { "Dot Size": 0.01, "Palette": "Gold", "Color A": "#ff8000" } }
//      Only "parameters" is required. Each value is a number or a string holding any --set value:
//      a number, an option label, #rrggbb for a colour control, or the text of a text parameter.
//
//   2. The output of `glintary info --json`, edited: its "parameters" array, where each entry that
//      has a "value" field sets the parameter named by its "name" field; entries without "value"
//      are left alone, so only the entries that matter need editing. "default", "options" and the
//      other descriptive fields are ignored.
//
// Any other top-level member is ignored; a "format" other than "glintary-preset" or
// "glintary-info" is refused. Mistakes name the file, the line and the key.
#pragma once

#include <string>
#include <vector>

#include "common/json_writer.h"
#include "presets/parameter_assignment.h"
#include "presets/parameter_table.h"

namespace tools {

// Reads the preset at `path` and appends its assignments in file order. False and a one-line
// *error on the first mistake, e.g.
//   preset 'look.json' line 4, key "Gap": "Gap" = 0.9 is outside its range 0 to 0.85
bool loadPreset(const std::string& path, const std::vector<Parameter>& table, std::vector<Assignment>* out,
                std::string* error);

// The "parameters" object of the preset form: each named parameter's value, options by label.
OrderedJson presetParameters(const std::vector<Parameter>& table, const std::vector<Assignment>& values);

// The preset form of the given values (one per named parameter of the table; option values by
// label), as text.
std::string presetText(const std::vector<Parameter>& table, const std::vector<Assignment>& values);

// Whether `path` can take a preset, before anything is rendered (not a folder). False and *error.
bool checkPresetOutput(const std::string& path, std::string* error);

// Writes presetText to `path` through the checked writer (common/replace_file.h): the whole file or,
// on a full disk, the old one as it was; a device or FIFO takes the text straight through.
bool savePreset(const std::string& path, const std::vector<Parameter>& table, const std::vector<Assignment>& values,
                std::string* error);

}  // namespace tools

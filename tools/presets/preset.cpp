/*
 * Converts between preset files and lists of assignments. Loading reads the whole file, parses it,
 * checks its shape and passes each name and value through applyEntry to resolveValue, so the
 * parameter table decides what is accepted. Saving goes the other way: presetParameters maps
 * indices back to names and option values to labels, presetText wraps that in the document, and
 * savePreset writes it. Each step that can fail returns false with *error set, and the first
 * failure ends the work.
 */
#include "presets/preset.h"
#include "common/read_file.h"
#include "common/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/json_reader.h"
#include "common/json_writer.h"

namespace tools {

namespace {

bool readFile(const std::string& path, std::string* content, std::string* error) {
    std::string why;
    // The size limit applies to the read itself, so a file that is too large fails here and never
    // reaches the parser.
    if (readFileWhole(path, kMaxJsonBytes, content, &why)) return true;
    *error = "cannot read preset '" + path + "': " + why;
    return false;
}

// One key of the preset: the --set rules for its value, with the place named on failure.
bool applyEntry(const std::string& where, const std::string& name, const JsonValue& value,
                const std::vector<Parameter>& table, std::vector<Assignment>* out, std::string* error) {
    // Built before the checks because both failures below begin with it.
    const std::string prefix = where + " line " + std::to_string(value.line) + ", key \"" + name + "\": ";
    if (!value.is(JsonValue::Kind::Number) && !value.is(JsonValue::Kind::String)) {
        *error = prefix + "the value must be a number or a string, got " + jsonKindName(value.kind);
        return false;
    }
    std::string reason;
    // The text of the value is passed on for a number as well as for a string, so 0.5 and "0.5"
    // meet the same rules.
    if (!resolveValue(name, value.text, table, out, &reason)) {
        *error = prefix + reason;
        return false;
    }
    return true;
}

}  // namespace

bool loadPreset(const std::string& path, const std::vector<Parameter>& table, std::vector<Assignment>* out,
                std::string* error) {
    std::string content;
    if (!readFile(path, &content, error)) return false;
    const std::string where = "preset '" + path + "'";
    JsonValue root;
    std::string reason;
    if (!parseJson(content, &root, &reason)) {
        *error = where + " is not valid JSON: " + reason;
        return false;
    }
    if (!root.is(JsonValue::Kind::Object)) {
        *error = where + ": the top level must be an object with a \"parameters\" member";
        return false;
    }
    // A missing "format" is accepted; only one that is present and wrong stops the load.
    if (const JsonValue* format = root.find("format")) {
        if (!format->is(JsonValue::Kind::String) ||
            (format->text != "glintary-preset" && format->text != "glintary-info")) {
            *error = where + " line " + std::to_string(format->line) +
                     ": \"format\" must be \"glintary-preset\" or \"glintary-info\"";
            return false;
        }
    }
    const JsonValue* parameters = root.find("parameters");
    if (parameters == nullptr) {
        *error = where + ": no \"parameters\" member";
        return false;
    }

    // Collected apart from *out, so a mistake in the last key leaves the caller's list as it was,
    // even though earlier keys had resolved.
    std::vector<Assignment> assignments;
    if (parameters->is(JsonValue::Kind::Object)) {
        for (const auto& [name, value] : parameters->members)
            if (!applyEntry(where, name, value, table, &assignments, error)) return false;
    } else if (parameters->is(JsonValue::Kind::Array)) {
        for (std::size_t i = 0; i < parameters->items.size(); ++i) {
            const JsonValue& entry = parameters->items[i];
            const std::string at =
                where + " line " + std::to_string(entry.line) + ", parameters[" + std::to_string(i) + "]";
            if (!entry.is(JsonValue::Kind::Object)) {
                *error = at + ": each entry must be an object with \"name\" and \"value\"";
                return false;
            }
            // The value is looked up before the name, so an entry with neither is skipped instead
            // of refused.
            const JsonValue* value = entry.find("value");
            if (value == nullptr) continue;  // a description only: nothing to set
            const JsonValue* name = entry.find("name");
            if (name == nullptr || !name->is(JsonValue::Kind::String)) {
                *error = at + ": an entry with a \"value\" needs a \"name\" string";
                return false;
            }
            if (!applyEntry(where, name->text, *value, table, &assignments, error)) return false;
        }
    } else {
        *error = where + " line " + std::to_string(parameters->line) +
                 ": \"parameters\" must be an object (name: value) or an array of {\"name\", \"value\"} entries";
        return false;
    }
    // Added behind what the caller already holds. ClipRenderer::begin applies assignments in
    // order, so a preset value is set after an earlier one for the same parameter.
    out->insert(out->end(), assignments.begin(), assignments.end());
    return true;
}

OrderedJson presetParameters(const std::vector<Parameter>& table, const std::vector<Assignment>& values) {
    OrderedJson parameters = OrderedJson::object();
    for (const Assignment& v : values) {
        // A value whose index is past the table, or whose parameter has no name, has no key to be
        // saved under and is dropped without an error. The lookup needs a table in which position
        // equals index, as readParameterTable builds it.
        if (v.index >= table.size() || !table[v.index].name) continue;
        const Parameter& p = table[v.index];
        OrderedJson& entry = parameters[*p.name];
        if (v.isText) {
            entry = v.text;
            continue;
        }
        const Option* label = nullptr;
        // The comparison is exact and the loop runs to the end, so if two options share a value
        // the later label is kept. With options at 0, 1 and 2, a value of 1 is saved as the second
        // label, while 1.5 matches none and is saved as a number.
        for (const Option& option : p.options)
            if (option.value && *option.value == v.value) label = &option;
        entry = label != nullptr ? OrderedJson(label->name) : OrderedJson(v.value);
    }
    return parameters;
}

std::string presetText(const std::vector<Parameter>& table, const std::vector<Assignment>& values) {
    std::ostringstream text;
    writeJsonDocument(
        text, {{"format", "glintary-preset"}, {"formatVersion", 1}, {"parameters", presetParameters(table, values)}});
    return text.str();
}

bool checkPresetOutput(const std::string& path, std::string* error) {
    OutputPlace place;
    std::string why;
    // Only whether a place can be found matters here; the place itself is dropped, and savePreset
    // starts again from the path.
    if (findOutputPlace(path, &place, &why)) return true;
    *error = "cannot write preset '" + path + "': " + why;
    return false;
}

bool savePreset(const std::string& path, const std::vector<Parameter>& table, const std::vector<Assignment>& values,
                std::string* error) {
    std::string why;
    // The text is complete in memory before the writer is called, so building it cannot leave a
    // half-written file.
    if (writeFileWhole(path, presetText(table, values), &why)) return true;
    *error = "cannot write preset '" + path + "': " + why;
    return false;
}

}  // namespace tools

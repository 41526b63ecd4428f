/*
 * Turns a session into one JSON document and back, checking the members as it reads. sessionText
 * and parseSession must agree on names and nesting, so a member added to one needs its counterpart
 * in the other. Reading fills a local Session, whose defaults stand for absent members, and the
 * caller's is replaced only if no mistake was found. *error holds the first mistake and is also
 * the sign that there was one. Parameters stay as JSON by name until resolveParameters matches
 * them to a module's table.
 */
#include "session_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/json_reader.h"
#include "common/picture_limits.h"
#include "common/read_file.h"
#include "common/replace_file.h"

namespace live {

namespace {

using tools::OrderedJson;

const char* const kFormat = "glintary-live-session";

OrderedJson lookJson(const SessionLook& look) {
    // The braces become an object only because each element is a pair that starts with a string;
    // an element of another shape would make the whole list an array.
    return {{"name", look.name}, {"path", look.path}, {"parameters", look.parameters}};
}

// A member of the expected kind, or a mistake naming it. Absent members leave *out as it is.
struct Reader {
    const std::string& where;
    std::string* error;

    // A null member counts as absent. A member of the wrong kind also returns nullptr, but leaves
    // a message, so callers need no check of their own and parseSession can test *error once at
    // the end.
    const OrderedJson* member(const OrderedJson& object, const char* key, OrderedJson::value_t kind,
                              const char* kindName) const {
        const auto found = object.find(key);
        if (found == object.end() || found->is_null()) return nullptr;
        // The JSON library gives whole numbers a kind of their own: 120 is not number_float,
        // though it is a fine "bpm". Asking for number_float therefore accepts any number.
        const bool numeric = kind == OrderedJson::value_t::number_float && found->is_number();
        if (found->type() != kind && !numeric) {
            // Only the first mistake is kept; later ones do not overwrite it.
            if (error->empty()) *error = where + ": \"" + key + "\" must be " + kindName;
            return nullptr;
        }
        return &*found;
    }
    void text(const OrderedJson& object, const char* key, std::string* out) const {
        if (const OrderedJson* v = member(object, key, OrderedJson::value_t::string, "a string"))
            *out = v->get<std::string>();
    }
    void number(const OrderedJson& object, const char* key, float* out) const {
        if (const OrderedJson* v = member(object, key, OrderedJson::value_t::number_float, "a number"))
            *out = v->get<float>();
    }
    void whole(const OrderedJson& object, const char* key, int* out) const {
        const OrderedJson* v = member(object, key, OrderedJson::value_t::number_float, "a whole number");
        if (v == nullptr) return;
        // The range is tested as long long, before the value is narrowed to int. An unsigned
        // number too large for long long turns negative and is refused by the same test. 12.0 is
        // refused too, since the library reads it as a floating-point number.
        if (!v->is_number_integer() || v->get<long long>() < 0 || v->get<long long>() > 100000) {
            if (error->empty()) *error = where + ": \"" + key + "\" must be a whole number from 0 to 100000";
            return;
        }
        *out = v->get<int>();
    }
    void flag(const OrderedJson& object, const char* key, bool* out) const {
        if (const OrderedJson* v = member(object, key, OrderedJson::value_t::boolean, "true or false"))
            *out = v->get<bool>();
    }
    const OrderedJson* object(const OrderedJson& parent, const char* key) const {
        return member(parent, key, OrderedJson::value_t::object, "an object");
    }
};

}  // namespace

std::string sessionText(const Session& s) {
    OrderedJson document = {
        {"format", kFormat},
        {"formatVersion", 1},
        {"module", s.module},
        {"inputs", {{"A", s.inputA}, {"B", s.inputB}}},
        {"camera", s.camera},
        {"preset", s.preset},
        {"parameters", s.parameters},
        {"view",
         {{"width", s.previewWidth}, {"height", s.previewHeight}, {"oneToOne", s.oneToOne}, {"split", s.split}}},
        {"window", {{"width", s.windowWidth}, {"height", s.windowHeight}}},
        {"bpm", s.bpm},
        {"ab",
         {{"slot", s.slot == 1 ? "B" : "A"},
          {"crossfade", s.crossfade},
          {"A", lookJson(s.looks[0])},
          {"B", lookJson(s.looks[1])}}},
        {"controls", s.controls}};
    std::ostringstream text;
    tools::writeJsonDocument(text, document);
    return text.str();
}

bool parseSession(const std::string& text, const std::string& where, Session* session, std::string* error) {
    // The checked reader first, as for every JSON file the tools read: nesting deeper than it takes
    // and duplicate keys are refused in one line, before a tree is built that would be copied (and
    // freed) by recursion as deep as the nesting.
    tools::JsonValue checked;
    std::string reason;
    if (!tools::parseJson(text, &checked, &reason)) {
        *error = where + " is not valid JSON: " + reason;
        return false;
    }
    // With exceptions switched off, a text the library cannot parse comes back as a discarded
    // value, which has to be tested before use.
    const OrderedJson root = OrderedJson::parse(text, nullptr, false);
    if (root.is_discarded()) {
        *error = where + " is not valid JSON";
        return false;
    }
    // The iterator may be dereferenced only once is_object and the comparison with end have
    // passed, hence the order of the tests below. A "format" that is not a string compares unequal
    // and is refused there.
    const auto format = root.is_object() ? root.find("format") : root.end();
    if (!root.is_object() || format == root.end() || *format != kFormat) {
        *error = where + ": not a live session (its \"format\" must be \"" + kFormat + "\")";
        return false;
    }
    Session s;
    // A message left over from an earlier call would otherwise count as a mistake in this session,
    // since an empty *error means success from here on.
    error->clear();
    const Reader read{where, error};
    read.text(root, "module", &s.module);
    if (const OrderedJson* inputs = read.object(root, "inputs")) {
        read.text(*inputs, "A", &s.inputA);
        read.text(*inputs, "B", &s.inputB);
    }
    read.text(root, "camera", &s.camera);
    read.text(root, "preset", &s.preset);
    if (const OrderedJson* parameters = read.object(root, "parameters")) s.parameters = *parameters;
    if (const OrderedJson* view = read.object(root, "view")) {
        read.whole(*view, "width", &s.previewWidth);
        read.whole(*view, "height", &s.previewHeight);
        read.flag(*view, "oneToOne", &s.oneToOne);
        read.flag(*view, "split", &s.split);
        // whole() lets 0 through, so a view "width" of 0 is caught here. The error->empty() guard
        // keeps an earlier, more exact message from being replaced.
        if (error->empty() && (s.previewWidth < 1 || s.previewHeight < 1 || s.previewWidth > tools::kMaxPictureSide ||
                               s.previewHeight > tools::kMaxPictureSide))
            *error = where + ": the view's width and height must be at least 1 and at most " +
                     std::to_string(tools::kMaxPictureSide) + ", as --size takes";
    }
    if (const OrderedJson* window = read.object(root, "window")) {
        read.whole(*window, "width", &s.windowWidth);
        read.whole(*window, "height", &s.windowHeight);
        // Unlike the view, the window may have a width or height of 0.
        if (error->empty() && (s.windowWidth < 0 || s.windowHeight < 0 || s.windowWidth > tools::kMaxPictureSide ||
                               s.windowHeight > tools::kMaxPictureSide))
            *error =
                where + ": the window's width and height must be from 0 to " + std::to_string(tools::kMaxPictureSide);
    }
    read.number(root, "bpm", &s.bpm);
    // Written as "not inside the range" so that NaN, for which every comparison is false, is
    // refused as well. The crossfade test below has the same form.
    if (error->empty() && !(s.bpm >= 1.0f && s.bpm <= 999.0f)) *error = where + ": \"bpm\" must be from 1 to 999";
    if (const OrderedJson* ab = read.object(root, "ab")) {
        // An "ab" object without a "slot" means slot A.
        std::string slot = "A";
        read.text(*ab, "slot", &slot);
        if (error->empty() && slot != "A" && slot != "B")
            *error = where + ": the \"slot\" of \"ab\" must be \"A\" or \"B\"";
        s.slot = slot == "B" ? 1 : 0;
        read.number(*ab, "crossfade", &s.crossfade);
        if (error->empty() && !(s.crossfade >= 0.0f && s.crossfade <= 1.0f))
            *error = where + ": the \"crossfade\" of \"ab\" must be from 0 to 1";
        for (int i = 0; i < 2; ++i) {
            const OrderedJson* look = read.object(*ab, i == 0 ? "A" : "B");
            // An absent look leaves its slot as a default SessionLook, and the other is still
            // read.
            if (look == nullptr) continue;
            read.text(*look, "name", &s.looks[i].name);
            read.text(*look, "path", &s.looks[i].path);
            if (const OrderedJson* parameters = read.object(*look, "parameters")) s.looks[i].parameters = *parameters;
        }
    }
    if (const OrderedJson* controls = read.object(root, "controls")) s.controls = *controls;
    // The one exit for all mistakes of content, ahead of the assignment, so *session is untouched
    // on failure.
    if (!error->empty()) return false;
    *session = std::move(s);
    return true;
}

bool loadSession(const std::string& path, Session* session, std::string* error) {
    std::string text, why;
    // The size limit applies while reading, before any parsing starts.
    if (!tools::readFileWhole(path, tools::kMaxJsonBytes, &text, &why)) {
        *error = "cannot read session '" + path + "': " + why;
        return false;
    }
    return parseSession(text, "session '" + path + "'", session, error);
}

bool saveSession(const std::string& path, const Session& session, std::string* error) {
    std::string why;
    if (tools::writeFileWhole(path, sessionText(session), &why)) return true;
    *error = "cannot write session '" + path + "': " + why;
    return false;
}

std::vector<tools::Assignment> resolveParameters(const OrderedJson& parameters,
                                                 const std::vector<tools::Parameter>& table, std::string* skipped) {
    std::vector<tools::Assignment> out;
    skipped->clear();
    // One parameter that does not fit does not stop the others: its reason joins *skipped,
    // separated by "; ", and the loop goes on. The caller gets whatever resolved, so *skipped
    // being non-empty does not mean failure.
    for (const auto& [name, value] : parameters.items()) {
        std::string why;
        // A number is handed on as the shortest text of the float it was saved from, so it comes back exact.
        const std::string text = value.is_number()   ? tools::shortestFloat(value.get<float>())
                                 : value.is_string() ? value.get<std::string>()
                                                     : std::string();
        // An empty string is a valid value for a text, so emptiness alone is no mistake. A value
        // such as true or a list also yields an empty text, and is told apart by not being a
        // string.
        if (text.empty() && !value.is_string()) {
            why = "\"" + name + "\" must be a number or a string";
        } else if (tools::resolveValue(name, text, table, &out, &why)) {
            continue;
        }
        *skipped += (skipped->empty() ? "" : "; ") + why;
    }
    return out;
}

}  // namespace live

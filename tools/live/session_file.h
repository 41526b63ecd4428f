// A live session in a file: what the window shows and how, so a show can be set up once and opened
// again with --session FILE. A JSON document:
//   { "format": "glintary-live-session", "formatVersion": 1,
//     "module": "/path/Ovrin_Glintary.so",
//     "inputs": { "A": "clip.mp4", "B": "" },  "camera": "",    ("" : the test picture; no camera)
//     "preset": "look.json",                                      (the preset last applied or saved)
//     "parameters": { "Dot Size": 0.01, "Palette": "Gold" },      (every value, as a preset holds them)
//     "view": { "width": 640, "height": 360, "oneToOne": false, "split": false },
//     "window": { "width": 1060, "height": 780 },  "bpm": 120,
//     "ab": { "slot": "A", "crossfade": 0.5,
//             "A": { "name": "Ember Glow", "path": ".../ember-glow.json", "parameters": { ... } },
//             "B": { ... } },
//     "controls": { ... } }                                       (MIDI and OSC mappings)
// Every member but "format" may be left out: it then keeps the window's default.
#pragma once

#include <string>
#include <vector>

#include "common/json_writer.h"
#include "presets/parameter_assignment.h"
#include "presets/parameter_table.h"

namespace live {

struct SessionLook {
    std::string name, path;
    tools::OrderedJson parameters = tools::OrderedJson::object();  // name to value, as a preset's
};

struct Session {
    std::string module;
    std::string inputA, inputB, camera;
    std::string preset;
    tools::OrderedJson parameters = tools::OrderedJson::object();
    int previewWidth = 640, previewHeight = 360;
    bool oneToOne = false, split = false;
    int windowWidth = 0, windowHeight = 0;  // 0: as the window opens
    float bpm = 120.0f;
    SessionLook looks[2];  // A, B; a look without parameters is an empty slot
    int slot = 0;          // the slot a click in the browser loads into
    float crossfade = 0.0f;
    tools::OrderedJson controls = tools::OrderedJson::object();
};

// The document, as writeJsonDocument writes it.
std::string sessionText(const Session& session);
// Reads a document; false and *error ("session 'show.json': ...") on a mistake. `where` names the file.
bool parseSession(const std::string& text, const std::string& where, Session* session, std::string* error);
bool loadSession(const std::string& path, Session* session, std::string* error);
// Writes the document through a temporary file beside `path`, renamed once complete.
bool saveSession(const std::string& path, const Session& session, std::string* error);

// The values of a preset-form object resolved against the module's table (the rules of --set).
// Names the table lacks and values it refuses are left out and listed in *skipped ("" when none),
// so a session of a changed module still restores the rest.
std::vector<tools::Assignment> resolveParameters(const tools::OrderedJson& parameters,
                                                 const std::vector<tools::Parameter>& table, std::string* skipped);

}  // namespace live

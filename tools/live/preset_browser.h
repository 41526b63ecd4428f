// The live window's preset browser: the presets of two folders (the shipped ones and the user's
// own), two slots A and B that each hold a whole look, and a crossfader between them. A click on a
// preset loads it into the chosen slot; the module then gets the blend of A and B at the
// crossfader (presets/preset_blend.h), and again each time the crossfader moves, only the values
// that changed. Folders are read when asked (at start, Rescan, after a save), never in a frame.
#pragma once

#include <string>
#include <vector>

#include "layout_recorder.h"
#include "presets/parameter_assignment.h"
#include "window_plugin.h"

namespace live {

struct PresetEntry {
    std::string name;  // as listed: the file's name in words ("ember-glow.json": "Ember Glow")
    std::string path;
    bool shipped = false;
};

// "ember-glow.json" -> "Ember Glow": dashes and underscores become spaces, each word starts upper case.
std::string presetShownName(const std::string& path);
// The *.json files of each folder (shipped first, then the user's), each sorted by name; a missing
// or unreadable folder lists nothing. The same folder given twice is listed once.
std::vector<PresetEntry> listPresets(const std::string& shippedFolder, const std::string& userFolder);

// One slot: a whole look, every parameter's value.
struct Look {
    std::string name;  // the preset's shown name, or "current values"
    std::string path;  // the preset file; "" for values taken from the module
    std::vector<tools::Assignment> values;
    bool empty() const { return values.empty(); }
};

class PresetBrowser {
public:
    void setFolders(std::string shipped, std::string user);
    void rescan();
    const std::vector<PresetEntry>& entries() const { return entries_; }

    // Draws the "Presets" section; what it did, for the status line, in *status (error: *error).
    // `saveSession` is set when its Save session button was pressed.
    void draw(WindowPlugin& plugin, LayoutRecorder& layout, std::string* status, bool* error, bool* saveSession);

    // Loads the preset into slot 0 (A) or 1 (B); the other slot, when empty, takes the module's
    // current values. Then the module gets the blend. False and *error when the preset is unusable.
    bool load(WindowPlugin& plugin, const std::string& path, int slot, std::string* error);
    // The slots, the chosen one and the crossfader as a session had them; nothing is applied (the
    // session's values are the module's already), the next move of the crossfader applies all.
    void restore(Look a, Look b, int slot, float crossfade);
    const Look& look(int slot) const { return slots_[slot]; }
    int currentSlot() const { return current_; }
    float crossfade() const { return crossfade_; }
    // Moves the crossfader and gives the module the values of the blend that changed.
    void setCrossfade(WindowPlugin& plugin, float t);
    // The slots hold the parameter indices of one module: another module (--watch) empties them.
    void forgetLooks();
    // The module's values were put back by undo or redo, not by a blend: the next move of the
    // crossfader gives the module every value of its blend, not only those that moved.
    void forgetApplied() { applied_.clear(); }

private:
    void applyBlend(WindowPlugin& plugin, bool everything);

    std::string shippedFolder_, userFolder_;
    std::vector<PresetEntry> entries_;
    // Per entry, made at each scan rather than every frame: its ImGui id and its layout label.
    std::vector<std::string> ids_, labels_;
    Look slots_[2];
    int current_ = 0;
    float crossfade_ = 0.0f;
    std::vector<tools::Assignment> applied_, blended_;  // the last blend given to the module, the next
};

}  // namespace live

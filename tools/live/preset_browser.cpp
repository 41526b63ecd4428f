/*
 * Lists the preset files of two folders, keeps two looks in slots and sends the module their
 * blend. A load lays the preset's values over the module's present ones, stores the result in a
 * slot and ends in applyBlend, as each crossfader move does. applyBlend remembers in applied_ what
 * it sent last, so that a move sends only differences; code that replaces the slots outside a load
 * must clear applied_, as restore and forgetLooks do. ids_ and labels_ run parallel to entries_,
 * so only rescan may rebuild them, all together.
 */
#include "preset_browser.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "presets/preset.h"
#include "presets/preset_blend.h"

namespace live {

std::string presetShownName(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    bool wordStart = true;
    // A run of separators keeps wordStart true, so "a--b" becomes "A  B" with both spaces kept.
    // Letters inside a word keep their case: "my_LOOK" gives "My LOOK". The cast to unsigned char
    // is needed because toupper is undefined for negative char values, as bytes outside ASCII may
    // be.
    for (char& c : name) {
        if (c == '-' || c == '_') c = ' ';
        if (wordStart && c != ' ') c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        wordStart = c == ' ';
    }
    return name;
}

namespace {

void listFolder(const std::string& folder, bool shipped, std::vector<PresetEntry>* out) {
    std::vector<PresetEntry> found;
    std::error_code error;
    // The error_code forms do not throw: a folder that cannot be opened gives no turn of the loop,
    // and a failure midway ends it with the entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from `error`, so that one file whose state cannot be read is passed over
        // without ending the scan.
        std::error_code ignored;
        if (it->path().extension() == ".json" && it->is_regular_file(ignored))
            found.push_back(PresetEntry{presetShownName(it->path().string()), it->path().string(), shipped});
    }
    std::sort(found.begin(), found.end(), [](const PresetEntry& a, const PresetEntry& b) { return a.name < b.name; });
    // Sorted before it is appended, so each folder stays one block; draw needs that to print the
    // user's heading once.
    out->insert(out->end(), found.begin(), found.end());
}

// Compares the folders themselves, not their spelling, so a relative and an absolute path to one
// folder match. A failed comparison counts as different.
bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

// Only the member that isText selects is compared, and numbers exactly, so the smallest move of a
// value counts as a change.
bool sameValue(const tools::Assignment& a, const tools::Assignment& b) {
    return a.index == b.index && a.isText == b.isText && (a.isText ? a.text == b.text : a.value == b.value);
}

}  // namespace

std::vector<PresetEntry> listPresets(const std::string& shippedFolder, const std::string& userFolder) {
    std::vector<PresetEntry> entries;
    listFolder(shippedFolder, true, &entries);
    if (!sameFolder(shippedFolder, userFolder)) listFolder(userFolder, false, &entries);
    return entries;
}

void PresetBrowser::setFolders(std::string shipped, std::string user) {
    shippedFolder_ = std::move(shipped);
    userFolder_ = std::move(user);
    rescan();
}

void PresetBrowser::rescan() {
    entries_ = listPresets(shippedFolder_, userFolder_);
    ids_.clear();
    labels_.clear();
    for (const PresetEntry& entry : entries_) {
        ids_.push_back(entry.name + "##" + entry.path);  // two folders may hold presets of one name
        labels_.push_back((entry.shipped ? "Presets/" : "Presets/yours/") + entry.name);
    }
}

bool PresetBrowser::load(WindowPlugin& plugin, const std::string& path, int slot, std::string* error) {
    // The preset names only some parameters: the rest of the look is what the module has now.
    std::vector<tools::Assignment> values = plugin.values();
    std::vector<tools::Assignment> preset;
    // Leaves before a slot or the module is touched, so an unusable preset changes nothing.
    if (!tools::loadPreset(path, plugin.table(), &preset, error)) return false;
    for (const tools::Assignment& a : preset)
        if (a.index < values.size()) values[a.index] = a;  // values() holds one per parameter, in index order
    const int other = 1 - slot;
    // Must come before applyBlend: the empty slot is to hold the look from before this load, and
    // afterwards the module would report the blend.
    if (slots_[other].empty()) slots_[other] = Look{"current values", "", plugin.values()};
    slots_[slot] = Look{presetShownName(path), path, std::move(values)};
    applyBlend(plugin, true);
    return true;
}

void PresetBrowser::setCrossfade(WindowPlugin& plugin, float t) {
    crossfade_ = std::clamp(t, 0.0f, 1.0f);
    applyBlend(plugin, false);
}

void PresetBrowser::restore(Look a, Look b, int slot, float crossfade) {
    slots_[0] = std::move(a);
    slots_[1] = std::move(b);
    current_ = slot == 1 ? 1 : 0;
    crossfade_ = std::clamp(crossfade, 0.0f, 1.0f);
    // With applied_ empty its size differs from the next blend's, which makes applyBlend send
    // every value.
    applied_.clear();
}

void PresetBrowser::forgetLooks() {
    slots_[0] = Look{};
    slots_[1] = Look{};
    applied_.clear();
}

void PresetBrowser::applyBlend(WindowPlugin& plugin, bool everything) {
    // One filled slot is enough to go on; blendLooks then gets an empty list for the other.
    if (slots_[0].empty() && slots_[1].empty()) return;
    tools::blendLooks(plugin.table(), slots_[0].values, slots_[1].values, crossfade_, &blended_);
    // Both blends list the same parameters in table order while the slots stay; only the values
    // that moved go to the module, so a file parameter is not sent its file again at every step.
    const bool comparable = !everything && applied_.size() == blended_.size();
    for (std::size_t i = 0; i < blended_.size(); ++i) {
        const tools::Assignment& v = blended_[i];
        if (comparable && sameValue(applied_[i], v)) continue;
        v.isText ? plugin.setText(v.index, v.text) : plugin.setValue(v.index, v.value);
    }
    // The blend just sent becomes the base of the next comparison, without copying its texts.
    applied_.swap(blended_);
}

// *status and *error are written only when a preset is clicked, and *saveSession is only ever set
// to true, so the caller has to clear it beforehand.
void PresetBrowser::draw(WindowPlugin& plugin, LayoutRecorder& layout, std::string* status, bool* error,
                         bool* saveSession) {
    const bool open = ImGui::CollapsingHeader("Presets");
    layout.addLastItem("Presets");
    if (!open) return;
    for (int slot = 0; slot < 2; ++slot) {
        const char* const letter = slot == 0 ? "A" : "B";
        const std::string shown =
            std::string(letter) + ": " + (slots_[slot].empty() ? "-" : slots_[slot].name) + "##slot" + letter;
        if (slot == 1) ImGui::SameLine();
        // Choosing a slot sends nothing to the module; it decides where the next click loads and
        // which preset is highlighted.
        if (ImGui::RadioButton(shown.c_str(), current_ == slot)) current_ = slot;
        layout.addLastItem(std::string("Presets/Slot ") + letter);
    }
    float t = crossfade_;
    // Ctrl+click types a position; each value the field takes is blended (a few while typing).
    if (ImGui::SliderFloat("A - B##crossfade", &t, 0.0f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp))
        setCrossfade(plugin, t);
    layout.addLastItem("Presets/Crossfade");

    ImGui::TextDisabled("click: load into slot %s", current_ == 0 ? "A" : "B");
    bool userHeading = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const PresetEntry& entry = entries_[i];
        if (!entry.shipped && !userHeading) {
            ImGui::TextDisabled("yours: %s", userFolder_.c_str());
            userHeading = true;
        }
        if (ImGui::Selectable(ids_[i].c_str(), slots_[current_].path == entry.path)) {
            std::string why;
            if (load(plugin, entry.path, current_, &why)) {
                *status = std::string("preset loaded into ") + (current_ == 0 ? "A" : "B") + ": " + entry.path;
                *error = false;
            } else {
                *status = why;
                *error = true;
            }
        }
        layout.addLastItem(labels_[i]);
    }
    if (entries_.empty()) ImGui::TextDisabled("no presets in %s", shippedFolder_.c_str());
    // Stands after the loop because rescan replaces entries_ and ids_, which the loop is still
    // reading.
    if (ImGui::Button("Rescan")) rescan();
    layout.addLastItem("Presets/Rescan");
    ImGui::SameLine();
    if (ImGui::Button("Save session")) *saveSession = true;
    layout.addLastItem("Presets/Save session");
}

}  // namespace live

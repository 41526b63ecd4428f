#include "parameter_panel.h"

#include <imgui.h>
#include <imgui_internal.h>  // TempInputIsActive: whether Ctrl+click turned a slider into a text field
#include <imgui_stdlib.h>

#include <vector>

namespace live {

std::string shownName(const tools::Parameter& p) {
    if (p.displayName && !p.displayName->empty()) return *p.displayName;
    if (p.name && !p.name->empty()) return *p.name;
    return "#" + std::to_string(p.index);
}

namespace {

// ImGui reads a slider's format as printf: a display text must have its '%' doubled.
std::string asFormat(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

bool isColourTriple(const std::vector<tools::Parameter>& table, std::size_t i) {
    return table[i].type == FF_TYPE_RED && i + 2 < table.size() && table[i + 1].type == FF_TYPE_GREEN &&
           table[i + 2].type == FF_TYPE_BLUE;
}

}  // namespace

bool ParameterPanel::wantsReset() const {
    return doubleClicked_ && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

void ParameterPanel::reset(WindowPlugin& plugin, const tools::Parameter& p) {
    if (tools::isTextType(p.type))
        plugin.setText(p.index, p.defaultText.value_or(""));
    else if (p.defaultValue && p.type != FF_TYPE_EVENT)
        plugin.setValue(p.index, *p.defaultValue);
}

void ParameterPanel::resetAll(WindowPlugin& plugin) {
    for (const tools::Parameter& p : plugin.table()) reset(plugin, p);
    editedIndex_ = -1;
}

void ParameterPanel::releaseEvents(WindowPlugin& plugin) {
    for (uint32_t index : pressedEvents_) plugin.setValue(index, 0.0f);
    pressedEvents_.clear();
}

bool ParameterPanel::drawParameter(WindowPlugin& plugin, const tools::Parameter& p, LayoutRecorder& layout) {
    const std::string name = shownName(p);
    const std::string label = name + "##" + std::to_string(p.index);
    bool changed = false;
    switch (p.type) {
    case FF_TYPE_OPTION: {
        const float current = plugin.value(p.index);
        std::string shown = plugin.display(p.index);
        for (const tools::Option& o : p.options)
            if (o.value && *o.value == current) shown = o.name;
        if (ImGui::BeginCombo(label.c_str(), shown.c_str())) {
            for (const tools::Option& o : p.options) {
                if (!o.value) continue;
                if (ImGui::Selectable(o.name.c_str(), *o.value == current)) {
                    plugin.setValue(p.index, *o.value);
                    changed = true;
                }
                layout.addLastItem(name + "/" + o.name);
            }
            ImGui::EndCombo();
        }
        break;
    }
    case FF_TYPE_BOOLEAN: {
        bool on = plugin.value(p.index) > 0.5f;
        if (ImGui::Checkbox(label.c_str(), &on)) {
            plugin.setValue(p.index, on ? 1.0f : 0.0f);
            changed = true;
        }
        break;
    }
    case FF_TYPE_EVENT:
        if (ImGui::Button(label.c_str())) {
            plugin.setValue(p.index, 1.0f);
            pressedEvents_.insert(p.index);
            changed = true;
        }
        break;
    case FF_TYPE_TEXT:
    case FF_TYPE_FILE: {
        // The field edits a copy; the plugin gets the text on Enter or when the field is left.
        const bool editing = editedIndex_ == static_cast<int>(p.index);
        std::string text = editing ? editedText_ : plugin.textValue(p.index);
        const bool entered = ImGui::InputText(label.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue);
        if (ImGui::IsItemActive()) {
            editedIndex_ = static_cast<int>(p.index);
            editedText_ = text;
        }
        if (entered || ImGui::IsItemDeactivatedAfterEdit()) {
            plugin.setText(p.index, text);
            editedIndex_ = -1;
            changed = true;
        } else if (!ImGui::IsItemActive() && editing) {
            editedIndex_ = -1;
        }
        break;
    }
    default: {
        float value = plugin.value(p.index);
        const float min = p.min.value_or(0.0f), max = p.max.value_or(1.0f);
        // While typing (Ctrl+click) the field shows the number; otherwise the module's text.
        const bool typing = ImGui::GetIO().KeyCtrl || ImGui::TempInputIsActive(ImGui::GetID(label.c_str()));
        const std::string format = typing ? "%.4f" : asFormat(plugin.display(p.index));
        if (ImGui::SliderFloat(label.c_str(), &value, min, max, format.c_str())) {
            plugin.setValue(p.index, value);
            changed = true;
        }
        break;
    }
    }
    layout.addLastItem(name);
    if (wantsReset()) {
        reset(plugin, p);
        changed = true;
    }
    if (ImGui::BeginPopupContextItem(label.c_str())) {
        if (ImGui::MenuItem("Reset")) {
            reset(plugin, p);
            changed = true;
        }
        layout.addLastItem(name + "/Reset");
        ImGui::EndPopup();
    }
    return changed;
}

bool ParameterPanel::draw(WindowPlugin& plugin, LayoutRecorder& layout, bool doubleClicked) {
    doubleClicked_ = doubleClicked;
    const std::vector<tools::Parameter>& table = plugin.table();
    // Groups in the order of their first parameter; parameters without a group come first.
    std::vector<std::string> groups{""};
    for (const tools::Parameter& p : table) {
        bool known = false;
        for (const std::string& g : groups) known = known || g == p.group;
        if (!known) groups.push_back(p.group);
    }
    bool changed = false;
    for (const std::string& group : groups) {
        if (!group.empty()) {
            const bool open = ImGui::CollapsingHeader(group.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
            layout.addLastItem("group/" + group);
            if (!open) continue;
        }
        for (std::size_t i = 0; i < table.size(); ++i) {
            const tools::Parameter& p = table[i];
            if (p.group != group) continue;
            if (isColourTriple(table, i)) {
                float rgb[3] = {plugin.value(p.index), plugin.value(p.index + 1), plugin.value(p.index + 2)};
                const std::string name = shownName(p);
                if (ImGui::ColorEdit3((name + "##" + std::to_string(p.index)).c_str(), rgb)) {
                    for (uint32_t c = 0; c < 3; ++c) plugin.setValue(p.index + c, rgb[c]);
                    changed = true;
                }
                layout.addLastItem(name);
                if (wantsReset()) {
                    for (uint32_t c = 0; c < 3; ++c) reset(plugin, table[i + c]);
                    changed = true;
                }
                i += 2;
                continue;
            }
            changed = drawParameter(plugin, p, layout) || changed;
        }
    }
    return changed;
}

}  // namespace live

#include "parameter_panel.h"

#include <imgui.h>
#include <imgui_internal.h>  // TempInputIsActive, ClearActiveID: the text field Ctrl+click or a double-click makes
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace live {

std::string shownName(const tools::Parameter& p) {
    // An empty name counts as missing, so a parameter with index 3 and no usable name is shown as
    // "#3".
    if (p.displayName && !p.displayName->empty()) return *p.displayName;
    if (p.name && !p.name->empty()) return *p.name;
    return "#" + std::to_string(p.index);
}

std::string extensionList(const std::vector<std::string>& extensions) {
    std::string out;
    for (const std::string& e : extensions) out += (out.empty() ? "" : ", ") + e;
    return out;
}

namespace {

// ImGui reads a slider's format as printf: a display text must have its '%' doubled.
std::string asFormat(const std::string& text) {
    // A display text of "50%" becomes "50%%", which printf turns back into "50%"; a lone '%' would
    // be read as the start of a conversion.
    std::string out;
    for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

// One control over several consecutive parameters of one group.
enum class Joint { None, Rgb, Hsb, Pad };
// The defaults describe a parameter that stands alone.
struct Run {
    Joint joint = Joint::None;
    std::size_t count = 1;
};

// True when table[i..] holds `types` in a row, in one group and with consecutive indices.
bool runOf(const std::vector<tools::Parameter>& table, std::size_t i, std::initializer_list<uint32_t> types) {
    std::size_t n = 0;
    for (const uint32_t type : types) {
        // The bounds test comes first in the condition because a run may reach past the end of the
        // table. Indices must be consecutive as well as positions, since the colour editors
        // address their parts as p.index + c: a run starting at index 10 needs 11 and 12 next.
        const std::size_t k = i + n++;
        if (k >= table.size() || table[k].type != type || table[k].group != table[i].group ||
            table[k].index != table[i].index + (k - i))
            return false;
    }
    return true;
}

Run runAt(const std::vector<tools::Parameter>& table, std::size_t i) {
    // The four-part hue run is tried before the three-part one, which would also match and leave
    // alpha behind as a separate slider.
    if (runOf(table, i, {FF_TYPE_RED, FF_TYPE_GREEN, FF_TYPE_BLUE})) return {Joint::Rgb, 3};
    if (runOf(table, i, {FF_TYPE_HUE, FF_TYPE_SATURATION, FF_TYPE_BRIGHTNESS, FF_TYPE_ALPHA})) return {Joint::Hsb, 4};
    if (runOf(table, i, {FF_TYPE_HUE, FF_TYPE_SATURATION, FF_TYPE_BRIGHTNESS})) return {Joint::Hsb, 3};
    if (runOf(table, i, {FF_TYPE_XPOS, FF_TYPE_YPOS})) return {Joint::Pad, 2};
    return {};
}

float lowest(const tools::Parameter& p) { return p.min.value_or(0.0f); }
// Missing bounds mean 0 to 1. The upper bound is never below the lower, as std::clamp requires: a
// minimum of 2 with no maximum gives the range 2 to 2.
float highest(const tools::Parameter& p) { return std::max(lowest(p), p.max.value_or(1.0f)); }
float clamped(const tools::Parameter& p, float value) { return std::clamp(value, lowest(p), highest(p)); }

}  // namespace

bool ParameterPanel::wantsReset() const {
    // The flag lets the item count as hovered even while another item is active.
    return doubleClicked_ && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

void ParameterPanel::reset(WindowPlugin& plugin, const tools::Parameter& p) {
    // Text without a default is cleared, while a number without one keeps its value. Events are
    // left out, so a reset does not send them anything.
    if (tools::isTextType(p.type))
        plugin.setText(p.index, p.defaultText.value_or(""));
    else if (p.defaultValue && p.type != FF_TYPE_EVENT)
        plugin.setValue(p.index, *p.defaultValue);
}

void ParameterPanel::resetAll(WindowPlugin& plugin) {
    for (const tools::Parameter& p : plugin.table()) reset(plugin, p);
    // Drops the typed copy, so drawText() goes back to the plugin's text.
    editedIndex_ = -1;
}

void ParameterPanel::releaseEvents(WindowPlugin& plugin) {
    // The set holds an index once however often the event was pressed, and clearing it means each
    // press is followed by a single round of zeros.
    for (uint32_t index : pressedEvents_) plugin.setValue(index, 0.0f);
    pressedEvents_.clear();
}

std::optional<uint32_t> ParameterPanel::takeFileRequest() {
    std::optional<uint32_t> out;
    // Swapping with an empty optional hands the request over and clears it in one step, so the
    // same press is not answered twice.
    out.swap(fileRequest_);
    return out;
}

std::optional<uint32_t> ParameterPanel::takeLearnRequest() {
    std::optional<uint32_t> out;
    out.swap(learnRequest_);
    return out;
}

bool ParameterPanel::offerReset(WindowPlugin& plugin, const tools::Parameter* first, std::size_t count,
                                const std::string& label, const std::string& name, LayoutRecorder& layout) {
    bool changed = false;
    // An event has no value to go back to: a quick second strike of its button fires it again.
    const bool event = count == 1 && first->type == FF_TYPE_EVENT;
    if (!event && wantsReset()) {
        for (std::size_t c = 0; c < count; ++c) reset(plugin, first[c]);
        // A double-click on a colour's field also makes it a text field of the old value, which
        // ImGui would write back (that channel alone not reset): the reset lets go of it.
        ImGui::ClearActiveID();
        changed = true;
    }
    if (ImGui::BeginPopupContextItem(label.c_str())) {
        if (ImGui::MenuItem("Reset")) {
            for (std::size_t c = 0; c < count; ++c) reset(plugin, first[c]);
            changed = true;
        }
        layout.addLastItem(name + "/Reset");
        for (std::size_t c = 0; c < count; ++c) {  // one "Learn" a parameter: a pad's X and Y apart
            if (tools::isTextType(first[c].type) || first[c].type == FF_TYPE_BUFFER) continue;
            const std::string part = count == 1 ? name : shownName(first[c]);
            if (ImGui::MenuItem(count == 1 ? "Learn" : ("Learn " + part).c_str())) learnRequest_ = first[c].index;
            layout.addLastItem(part + "/Learn");
        }
        ImGui::EndPopup();
    }
    return changed;
}

bool ParameterPanel::drawSlider(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label) {
    // Typed values (Ctrl+click) are held to the range like dragged ones.
    const ImGuiSliderFlags flags = ImGuiSliderFlags_AlwaysClamp;
    if (p.type == FF_TYPE_INTEGER) {  // the module takes the whole number itself
        // The slider works on whole numbers inside the range, so its ends are rounded inwards: 0.5
        // to 3.5 gives 1 to 3. Rounding the current value can step just outside a fractional
        // bound, and the value sent is clamped again for the same reason.
        int value = static_cast<int>(std::lround(clamped(p, plugin.value(p.index))));
        if (!ImGui::SliderInt(label.c_str(), &value, static_cast<int>(std::ceil(lowest(p))),
                              static_cast<int>(std::floor(highest(p))), "%d", flags))
            return false;
        plugin.setValue(p.index, clamped(p, static_cast<float>(value)));
        return true;
    }
    float value = plugin.value(p.index);
    // While typing (Ctrl+click) the field shows the number; otherwise the module's text.
    const bool typing = ImGui::GetIO().KeyCtrl || ImGui::TempInputIsActive(ImGui::GetID(label.c_str()));
    // Ctrl alone already selects the number, because the click that opens the text field is
    // handled inside this same SliderFloat call and fills the field using this format. The display
    // text has its '%' doubled, so it holds no conversion and is shown as it is.
    const std::string format = typing ? "%.4f" : asFormat(plugin.display(p.index));
    if (!ImGui::SliderFloat(label.c_str(), &value, lowest(p), highest(p), format.c_str(), flags)) return false;
    plugin.setValue(p.index, clamped(p, value));
    return true;
}

bool ParameterPanel::drawOption(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label,
                                LayoutRecorder& layout) {
    const std::string name = shownName(p);
    const float current = plugin.value(p.index);
    std::string shown = plugin.display(p.index);
    // The plugin's display text remains as the fallback when the current value equals none of the
    // options.
    for (const tools::Option& o : p.options)
        if (o.value && *o.value == current) shown = o.name;
    bool changed = false;
    if (ImGui::BeginCombo(label.c_str(), shown.c_str())) {
        // Asked for only while the list is open.
        const std::vector<uint32_t> separators = plugin.separators(p.index);
        for (std::size_t e = 0; e < p.options.size(); ++e) {
            const tools::Option& o = p.options[e];
            // A separator comes before the element it names.
            if (e > 0 && std::count(separators.begin(), separators.end(), e) > 0) {
                // Drawn even if the element after it has no value and is skipped below. The first
                // element never gets one, as there is nothing above it to separate.
                ImGui::Separator();
                layout.addLastItem(name + "/separator before " + o.name);
            }
            // An element without a value has nothing to send, so it is not offered.
            if (!o.value) continue;
            if (ImGui::Selectable(o.name.c_str(), *o.value == current)) {
                plugin.setValue(p.index, *o.value);
                changed = true;
            }
            layout.addLastItem(name + "/" + o.name);
        }
        ImGui::EndCombo();
    }
    return changed;
}

// A text field edits a copy; the plugin gets the text on Enter or when the field is left. A file
// field has a "..." button for the window's prompt and lists the extensions the module takes.
bool ParameterPanel::drawText(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label,
                              LayoutRecorder& layout) {
    const std::string name = shownName(p);
    const bool file = p.type == FF_TYPE_FILE;
    const float button = ImGui::GetFrameHeight() * 1.5f;
    // Narrows the field by the button and one gap, so that field and button together take the
    // width of an ordinary control.
    if (file) ImGui::SetNextItemWidth(ImGui::CalcItemWidth() - button - ImGui::GetStyle().ItemInnerSpacing.x);
    const bool editing = editedIndex_ == static_cast<int>(p.index);
    // While this field is being edited the typed copy is the source, so a text the plugin changes
    // meanwhile does not replace it.
    std::string text = editing ? editedText_ : plugin.textValue(p.index);
    const bool entered =
        ImGui::InputText(file ? ("##" + label).c_str() : label.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue);
    bool changed = false;
    // ImGui has one active item at a time, so a single index and text are enough for all text
    // fields.
    if (ImGui::IsItemActive()) {
        editedIndex_ = static_cast<int>(p.index);
        editedText_ = text;
    }
    // With EnterReturnsTrue, InputText reports Enter but not leaving the field, so leaving after
    // an edit is tested separately. Both send the text and end the edit.
    if (entered || ImGui::IsItemDeactivatedAfterEdit()) {
        plugin.setText(p.index, text);
        editedIndex_ = -1;
        changed = true;
    } else if (!ImGui::IsItemActive() && editing) {
        // The field was left without an edit: nothing is sent, and the next draw shows the
        // plugin's text again.
        editedIndex_ = -1;
    }
    if (!file) return changed;
    layout.addLastItem(name);
    ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
    // Only notes the request, which takeFileRequest() collects; no value has been sent, so this
    // does not count as a change.
    if (ImGui::Button(("...##" + label).c_str(), ImVec2(button, 0))) fileRequest_ = p.index;
    layout.addLastItem(name + "/...");
    ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::TextUnformatted(name.c_str());
    const std::string extensions = extensionList(plugin.fileExtensions(p.index));
    if (!extensions.empty()) {
        ImGui::TextDisabled("  takes %s", extensions.c_str());
        layout.addLastItem(name + "/extensions");
    }
    return changed;
}

bool ParameterPanel::drawParameter(WindowPlugin& plugin, const tools::Parameter& p, LayoutRecorder& layout) {
    const std::string name = shownName(p);
    // ImGui hides what follows "##" but uses it in the id, so two parameters both named "Size"
    // remain separate controls.
    const std::string label = name + "##" + std::to_string(p.index);
    bool changed = false;
    switch (p.type) {
    case FF_TYPE_OPTION: changed = drawOption(plugin, p, label, layout); break;
    case FF_TYPE_BOOLEAN: {
        // Exactly 0.5 counts as off.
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
            // Remembered so that releaseEvents() can send the matching 0 after the frame has been
            // processed.
            pressedEvents_.insert(p.index);
            changed = true;
        }
        break;
    case FF_TYPE_TEXT:
    case FF_TYPE_FILE: changed = drawText(plugin, p, label, layout); break;
    case FF_TYPE_BUFFER: drawBuffer(plugin, p, label); break;
    // Also takes colour and position parameters that are not part of a complete run, such as a red
    // without green and blue.
    default: changed = drawSlider(plugin, p, label); break;
    }
    // The value the control was drawn with, when the module sets it itself: what a test reads back.
    if (plugin.changedByModule(p.index) && layout.enabled() && !tools::isTextType(p.type)) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", plugin.value(p.index));
        layout.addLastItem(name + "/value " + value);
    }
    if (p.type != FF_TYPE_FILE) layout.addLastItem(name);  // a file field has recorded its parts
    // offerReset() stands on the left so that it runs, and keeps an open menu drawn, even in a
    // frame where the control itself changed.
    return offerReset(plugin, &p, 1, label, name, layout) || changed;
}

// What the window handed an FFT buffer before the last frame: a read-only plot of its values.
void ParameterPanel::drawBuffer(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label) {
    const std::vector<float>* values = plugin.fftBuffer(p.index);
    // An empty buffer would also break the clamp below, whose upper limit would be under its lower
    // limit of 1.
    if (values == nullptr || values->empty()) return;
    // The plot samples one value a pixel: each column shows the largest of its bins, so no peak is lost.
    const std::size_t columns =
        std::clamp<std::size_t>(static_cast<std::size_t>(ImGui::CalcItemWidth()), 1, values->size());
    plotted_.assign(columns, 0.0f);
    for (std::size_t i = 0; i < values->size(); ++i) {
        // With 512 bins in 200 columns, bin 5 lands in column 1 (1000 / 512) and bin 511 in column
        // 199. There are never more columns than bins, so no column is left without one.
        float& column = plotted_[i * columns / values->size()];
        column = std::max(column, (*values)[i]);
    }
    ImGui::PlotHistogram(label.c_str(), plotted_.data(), static_cast<int>(columns), 0, nullptr, 0.0f, 1.0f,
                         ImVec2(0, 3.0f * ImGui::GetFrameHeight()));
}

bool ParameterPanel::drawRgb(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label) {
    float rgb[3] = {plugin.value(p.index), plugin.value(p.index + 1), plugin.value(p.index + 2)};
    if (!ImGui::ColorEdit3(label.c_str(), rgb)) return false;
    // All three parts are sent even when one moved. The clamp holds typed values to 0 to 1.
    for (uint32_t c = 0; c < 3; ++c) plugin.setValue(p.index + c, std::clamp(rgb[c], 0.0f, 1.0f));
    return true;
}

// Hue, saturation, brightness (and alpha) edited as HSV(A) and sent as the module's own parameters.
bool ParameterPanel::drawHsb(WindowPlugin& plugin, const tools::Parameter& p, std::size_t count,
                             const std::string& label) {
    // Alpha starts opaque and is neither read nor sent for a run of three.
    float hsva[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (uint32_t c = 0; c < count; ++c) hsva[c] = std::clamp(plugin.value(p.index + c), 0.0f, 1.0f);
    // ImGui takes and returns HSV directly, so hue is not lost in a conversion to RGB when
    // saturation or brightness is 0.
    const ImGuiColorEditFlags flags = ImGuiColorEditFlags_InputHSV | ImGuiColorEditFlags_DisplayHSV;
    const bool edited =
        count == 4 ? ImGui::ColorEdit4(label.c_str(), hsva, flags) : ImGui::ColorEdit3(label.c_str(), hsva, flags);
    if (!edited) return false;
    for (uint32_t c = 0; c < count; ++c) plugin.setValue(p.index + c, std::clamp(hsva[c], 0.0f, 1.0f));
    return true;
}

// A square where a click or drag sets both; Y grows upwards, as in GL's coordinates.
bool ParameterPanel::drawPad(WindowPlugin& plugin, const tools::Parameter& x, const tools::Parameter& y,
                             const std::string& label) {
    const float side = 6.0f * ImGui::GetFrameHeight();
    // Gives the pad an id and an active state; the visible parts are painted over its rectangle
    // afterwards.
    ImGui::InvisibleButton(label.c_str(), ImVec2(side, side));
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    bool changed = false;
    // The item can also be activated from the keyboard, where the mouse position means nothing, so
    // the button is tested too.
    if (ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        // A drag stays active outside the square, so the position is clamped to its edges. With a
        // side of 120, a mouse 30 below the top gives fy = 0.75, which is 0.5 in a range of -1 to
        // 1.
        const float fx = std::clamp((mouse.x - min.x) / side, 0.0f, 1.0f);
        const float fy = std::clamp(1.0f - (mouse.y - min.y) / side, 0.0f, 1.0f);
        plugin.setValue(x.index, lowest(x) + fx * (highest(x) - lowest(x)));
        plugin.setValue(y.index, lowest(y) + fy * (highest(y) - lowest(y)));
        changed = true;
    }
    // Read after sending, so the dot and the text show what the plugin reports and not the raw
    // mouse position.
    const float vx = plugin.value(x.index), vy = plugin.value(y.index);
    // A range of zero width puts the dot in the middle instead of dividing by zero.
    const float range[2] = {highest(x) - lowest(x), highest(y) - lowest(y)};
    const ImVec2 dot(min.x + (range[0] > 0 ? (vx - lowest(x)) / range[0] : 0.5f) * side,
                     max.y - (range[1] > 0 ? (vy - lowest(y)) / range[1] : 0.5f) * side);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg));
    list->AddLine(ImVec2(dot.x, min.y), ImVec2(dot.x, max.y), ImGui::GetColorU32(ImGuiCol_Border));
    list->AddLine(ImVec2(min.x, dot.y), ImVec2(max.x, dot.y), ImGui::GetColorU32(ImGuiCol_Border));
    list->AddCircleFilled(dot, 4.0f, ImGui::GetColorU32(ImGuiCol_SliderGrabActive));
    char values[96];  // beside the pad, drawn rather than laid out: the pad stays the last item
    // snprintf cuts long names to fit the buffer.
    std::snprintf(values, sizeof values, "%s %.3f\n%s %.3f", shownName(x).c_str(), vx, shownName(y).c_str(), vy);
    list->AddText(ImVec2(max.x + ImGui::GetStyle().ItemInnerSpacing.x, min.y), ImGui::GetColorU32(ImGuiCol_Text),
                  values);
    return changed;
}

bool ParameterPanel::draw(WindowPlugin& plugin, LayoutRecorder& layout, bool doubleClicked) {
    // Kept in a member because wantsReset() asks for it after each control of this pass.
    doubleClicked_ = doubleClicked;
    // The parameters the instance shows now; a buffer gets a control only when the window fills it.
    std::vector<tools::Parameter> table;
    // Runs are looked for in this filtered copy. Hiding one part of a run leaves a gap in the
    // indices, so if saturation is hidden, hue and brightness become two separate sliders.
    for (const tools::Parameter& p : plugin.table())
        if (plugin.visible(p.index) && (p.type != FF_TYPE_BUFFER || plugin.fftBuffer(p.index))) table.push_back(p);
    // Groups in the order of their first parameter; parameters without a group come first.
    std::vector<std::string> groups{""};
    // A linear search keeps first-seen order, which a sorted set would lose: groups B, none, A, B
    // give none, B, A.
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
            // A closed group's controls are not drawn at all, so they send nothing and record no
            // layout.
            if (!open) continue;
        }
        // The whole table is scanned for each group, so members that are scattered in the module's
        // order still end up under one header.
        for (std::size_t i = 0; i < table.size(); ++i) {
            const tools::Parameter& p = table[i];
            if (p.group != group) continue;
            const Run run = runAt(table, i);
            if (run.joint == Joint::None) {
                // The call comes before the "||": the other way round, a change in one control
                // would stop the later ones from being drawn in that frame.
                changed = drawParameter(plugin, p, layout) || changed;
                continue;
            }
            const std::string name = shownName(p);
            const std::string label = name + "##" + std::to_string(p.index);
            if (run.joint == Joint::Rgb) changed = drawRgb(plugin, p, label) || changed;
            if (run.joint == Joint::Hsb) changed = drawHsb(plugin, p, run.count, label) || changed;
            // The next entry exists because runAt() reports a pad only after checking both
            // positions.
            if (run.joint == Joint::Pad) changed = drawPad(plugin, p, table[i + 1], label) || changed;
            layout.addLastItem(name);
            changed = offerReset(plugin, &p, run.count, label, name, layout) || changed;
            // Skips the parts already drawn; the loop's own ++i does the last step. A run of three
            // at 4 sets i to 6, and the next pass starts at 7.
            i += run.count - 1;
        }
    }
    return changed;
}

}  // namespace live

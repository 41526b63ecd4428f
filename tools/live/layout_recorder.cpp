#include "layout_recorder.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <imgui.h>
#include <imgui_internal.h>  // GetCurrentWindowRead: whether the window is shown this frame

#include "common/replace_file.h"

namespace live {

void LayoutRecorder::beginFrame(int windowX, int windowY) {
    originX_ = windowX;
    originY_ = windowY;
    widgets_.clear();
}

void LayoutRecorder::addLastItem(const std::string& label) {
    // A window in its first, hidden frame (a popup measuring itself) has no place on screen yet.
    if (!enabled() || ImGui::GetCurrentWindowRead()->Hidden) return;
    // The control's frame without the label ImGui puts to its right, so the centre is on the control.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    add(label, min.x, min.y, std::min(max.x - min.x, ImGui::CalcItemWidth()), max.y - min.y);
}

void LayoutRecorder::add(const std::string& label, float x, float y, float width, float height) {
    if (!enabled()) return;
    widgets_ += label + '\t' + std::to_string(originX_ + static_cast<int>(std::lround(x))) + '\t' +
                std::to_string(originY_ + static_cast<int>(std::lround(y))) + '\t' +
                std::to_string(static_cast<int>(std::lround(width))) + '\t' +
                std::to_string(static_cast<int>(std::lround(height))) + '\n';
}

void LayoutRecorder::endFrame(long frame, long recorded) {
    if (!enabled()) return;
    std::string text = "frame\t" + std::to_string(frame) + '\n';
    if (recorded >= 0) text += "recorded\t" + std::to_string(recorded) + '\n';
    const std::string temporary = path_ + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text << widgets_;
        if (!out) return;
    }
    std::string why;
    tools::replaceFile(temporary, path_, &why);
}

}  // namespace live

#include "output_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "checkerboard.h"

namespace live {

namespace {

ImU32 colour(const uint8_t rgb[3]) { return IM_COL32(rgb[0], rgb[1], rgb[2], 255); }

ImTextureID textureId(GLuint texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }

}  // namespace

void OutputView::premultipliedBlend(const ImDrawList*, const ImDrawCmd* command) {
    const CallbackData& data = *static_cast<const CallbackData*>(command->UserCallbackData);
    const host::GlApi& gl = *data.gl;
    gl.BlendEquation(GL_FUNC_ADD);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied colour
    gl.ActiveTexture(GL_TEXTURE0);                // the unit the backend samples from
    gl.BindTexture(GL_TEXTURE_2D, data.texture);  // to set the filter of this view
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, data.filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, data.filter);
    gl.BindTexture(GL_TEXTURE_2D, 0);  // the backend binds the image's texture itself
}

void OutputView::draw(GLuint output, int outputWidth, int outputHeight, GLuint input, const ViewOptions& options,
                      ImVec2* min, ImVec2* max) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 room = ImGui::GetContentRegionAvail();
    float scale = 1.0f;
    if (!options.oneToOne && outputWidth > 0 && outputHeight > 0)
        scale = std::max(0.01f, std::min(room.x / outputWidth, room.y / outputHeight));
    const float width = std::floor(outputWidth * scale), height = std::floor(outputHeight * scale);
    // The area takes the mouse, so that a drag at 1:1 pans the picture rather than reaching the window.
    ImGui::InvisibleButton("output view", ImVec2(std::max(1.0f, room.x), std::max(1.0f, room.y)));
    if (options.oneToOne && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
        pan_.x += ImGui::GetIO().MouseDelta.x;
        pan_.y += ImGui::GetIO().MouseDelta.y;
    }
    // A picture smaller than the area is centred; a larger one keeps the area covered.
    const auto place = [](float room, float size, float* pan) {
        if (size <= room) return std::floor((room - size) / 2);
        *pan = std::clamp(std::round(*pan), room - size, 0.0f);
        return *pan;
    };
    ImVec2 pan = options.oneToOne ? pan_ : ImVec2(0, 0);
    // Whole pixels, so 1:1 maps each texel to one screen pixel.
    const ImVec2 a(std::floor(origin.x) + place(room.x, width, &pan.x),
                   std::floor(origin.y) + place(room.y, height, &pan.y));
    if (options.oneToOne) pan_ = pan;
    const ImVec2 b(a.x + width, a.y + height);
    *min = a;
    *max = b;

    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(origin, ImVec2(origin.x + room.x, origin.y + room.y), true);
    list->AddRectFilled(a, b, colour(kCheckerLight));
    for (int y = 0; y * kCheckerSquare < height; ++y)
        for (int x = y % 2; x * kCheckerSquare < width; x += 2)  // dark where checkerColour() says so
            list->AddRectFilled(
                ImVec2(a.x + x * kCheckerSquare, a.y + y * kCheckerSquare),
                ImVec2(std::min(b.x, a.x + (x + 1) * kCheckerSquare), std::min(b.y, a.y + (y + 1) * kCheckerSquare)),
                colour(kCheckerDark));
    const float split = options.split ? std::floor(width * options.splitAt) : 0.0f;
    // GL textures hold the bottom row first: v runs from 1 at the top to 0.
    if (split > 0.0f)
        list->AddImage(textureId(input), a, ImVec2(a.x + split, b.y), ImVec2(0, 1), ImVec2(split / width, 0));
    callback_ = CallbackData{&gl_, output, options.oneToOne ? GL_NEAREST : GL_LINEAR};
    list->AddCallback(&OutputView::premultipliedBlend, &callback_);
    list->AddImage(textureId(output), ImVec2(a.x + split, a.y), b, ImVec2(split / width, 1), ImVec2(1, 0));
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    if (split > 0.0f) list->AddLine(ImVec2(a.x + split, a.y), ImVec2(a.x + split, b.y), IM_COL32(255, 255, 255, 160));
    list->PopClipRect();
}

}  // namespace live

// --layout-file FILE, a testing aid: each frame's widgets as "label<TAB>x<TAB>y<TAB>w<TAB>h" lines in
// screen pixels, so window tests click real coordinates rather than guessed ones. The file is
// rewritten (through a temporary name, renamed once complete) only when the layout changes.
#pragma once

#include <string>

namespace live {

class LayoutRecorder {
public:
    explicit LayoutRecorder(std::string path) : path_(std::move(path)) {}
    bool enabled() const { return !path_.empty(); }
    // Where the window's client area starts on the screen (ImGui's coordinates are relative to it).
    void beginFrame(int windowX, int windowY);
    // The last ImGui item under `label`: its frame, without a label to its right.
    void addLastItem(const std::string& label);
    void add(const std::string& label, float x, float y, float width, float height);
    void endFrame();

private:
    std::string path_;
    std::string frame_, written_;
    int originX_ = 0, originY_ = 0;
};

}  // namespace live

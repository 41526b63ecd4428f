// --layout-file FILE, a testing aid. After every frame the window has drawn, the file is rewritten
// (through a temporary name, renamed once complete) with:
//   frame<TAB>N                          frames drawn so far, this one included
//   recorded<TAB>N                       while recording: frames written to the recording so far
//   label<TAB>x<TAB>y<TAB>w<TAB>h        each widget of that frame, in screen pixels
// so window tests click real coordinates and wait for frames rather than for time.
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
    // Once the frame is on screen: `frame` counts the frames drawn, `recorded` the recording's
    // frames (negative when not recording).
    void endFrame(long frame, long recorded);

private:
    std::string path_;
    std::string widgets_;
    int originX_ = 0, originY_ = 0;
};

}  // namespace live

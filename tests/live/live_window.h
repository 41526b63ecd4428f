// The live window under test: its own Xvfb (chosen with -displayfd, so parallel tests never share
// a display or its input), glintary-live started on it with --layout-file, real input through
// xdotool, and screen captures through ImageMagick's import. There is no window manager: the
// window sits at (0, 0) and gets the keyboard when the pointer is over it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "picture.h"

namespace live_test {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int centreX() const { return x + w / 2; }
    int centreY() const { return y + h / 2; }
};

class LiveWindow {
public:
    // Starts Xvfb and the window with `args` (plus --layout-file and --output-dir `outputDir`);
    // returns once the window has laid out its panel (and its output, when `waitForOutput`).
    // `program` is the command that runs the window: this build's glintary-live, or e.g. Wine and
    // the Windows build's glintary-live.exe.
    LiveWindow(const std::vector<std::string>& args, const std::string& outputDir, bool waitForOutput = true,
               const std::vector<std::string>& program = {GLINTARY_LIVE});
    ~LiveWindow();  // kills what is still running
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    bool started() const { return started_; }
    // The widget's rectangle from the layout file; waits for it to appear (false after a timeout).
    bool rect(const std::string& label, Rect* out, int timeoutMs = 5000);
    // xdotool with these arguments on this display; true when it succeeded.
    bool xdotool(const std::string& arguments);
    // Presses and releases the left button over the widget, held as a person holds it.
    bool click(const std::string& label);
    bool key(const std::string& keys);  // e.g. "ctrl+s", "Escape"
    bool type(const std::string& text);
    // The whole screen, captured with import.
    tools::Picture capture();
    // Waits until the program's standard output holds `text`.
    bool waitForOutput(const std::string& text, int timeoutMs = 5000);
    std::string output() const;
    // Presses Esc and waits for the program to end; its exit code (-1 when it crashed or hung).
    int close();
    std::string display() const { return display_; }

private:
    std::map<std::string, Rect> readLayout() const;

    bool started_ = false;
    pid_t xvfb_ = -1, program_ = -1;
    std::string display_, layoutPath_, outputPath_;
};

// Waits `ms` milliseconds (the window draws at its own pace).
void pause(int ms);

}  // namespace live_test

// The live window under test: its own Xvfb (chosen with -displayfd, so parallel tests never share
// a display or its input), glintary-live started on it with --layout-file, real input through
// xdotool, and screen captures through ImageMagick's import. There is no window manager: the
// window sits at (0, 0) and gets the keyboard when the pointer is over it.
//
// Everything is paced by the frames the window reports in its layout file, never by the clock: on a
// busy machine the window may draw only a few frames a second. Each input returns once the window
// has drawn two whole frames that began after the input was sent. A wait gives up only after
// kPatience (or when the program has ended), so the deadline can fail a test but never pass one.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "media/picture.h"

namespace live_test {

constexpr std::chrono::minutes kPatience{3};
// Xvfb's one screen, which the window system reports as one monitor at (0, 0).
constexpr int kScreenWidth = 1280, kScreenHeight = 800;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int centreX() const { return x + w / 2; }
    int centreY() const { return y + h / 2; }
};

// What the window wrote after the last frame it drew.
struct Frame {
    long number = -1;    // frames drawn so far; -1 before the first
    long recorded = -1;  // frames in the recording under way; -1 when not recording
    std::map<std::string, Rect> widgets;
    bool has(const std::string& label) const { return widgets.count(label) != 0; }
};

// The screen's pixels inside `r` (opaque; black where `r` leaves the screen).
tools::Picture crop(const tools::Picture& screen, const Rect& r);

class LiveWindow {
public:
    // Starts Xvfb and the window with `args` (plus --layout-file and --output-dir `outputDir`);
    // returns once the window has laid out its panel (and its output, when `waitForOutput`).
    // `program` is the command that runs the window: this build's glintary-live, or e.g. Wine and
    // the Windows build's glintary-live.exe. `standardOutput`, when >= 0, is the descriptor the
    // program's standard output goes to (a pipe the test holds); otherwise it joins standard error
    // in the output file (output()).
    LiveWindow(const std::vector<std::string>& args, const std::string& outputDir, bool waitForOutput = true,
               const std::vector<std::string>& program = {GLINTARY_LIVE}, int standardOutput = -1);
    ~LiveWindow();  // kills what is still running
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    bool started() const { return started_; }
    Frame frame() const;  // the last frame the window drew
    // Waits until the window has drawn `count` whole frames that began after this call.
    bool waitFrames(int count);
    // True once `check` holds; it is tried again after every frame the window draws.
    bool eventually(const std::function<bool()>& check);
    // The widget's rectangle in the last frame drawn.
    bool rect(const std::string& label, Rect* out) const;
    // Waits for a frame that has the widget, and gives its rectangle.
    bool waitForRect(const std::string& label, Rect* out);

    // Input. Each returns once the window has drawn two whole frames that began after it.
    bool xdotool(const std::string& arguments);  // e.g. "mousemove 10 20"; true when it succeeded
    // Moves the pointer over the widget, presses and releases the left button, as a person does.
    bool click(const std::string& label);
    bool key(const std::string& keys);  // taps each key in turn, e.g. "ctrl+s", "Escape", "ctrl+a BackSpace"
    bool type(const std::string& text);
    bool drop(const std::string& file, int x, int y);  // with the XDND protocol, as a file manager drops

    // The whole screen, captured with import.
    tools::Picture capture();
    // Waits until the program's standard output holds `text`.
    bool waitForOutput(const std::string& text);
    std::string output() const;
    // The window manager's close (WM_DELETE_WINDOW to the window titled `title`), as its close
    // button sends it; returns as the other inputs do.
    bool closeFromWindowManager(const std::string& title = "glintary live");
    // Waits for the program to end without a word to it; its exit code (-1 when it crashed, or
    // after kPatience).
    int waitForExit();
    // Presses Esc until the program ends (Esc closes what is open first, and asks before quitting
    // with unsaved values); its exit code (-1 when it crashed or hung).
    int close();
    std::string display() const { return display_; }

private:
    bool ended();  // the program has ended (it is reaped here, its exit code kept)
    // Waits until `done` holds, waking when the output folder changes; false when the program
    // has ended without it or after kPatience.
    bool waitFor(const std::function<bool()>& done);
    bool settle();  // the wait after an input

    bool started_ = false;
    pid_t xvfb_ = -1, program_ = -1;
    int exitCode_ = -1;
    int watch_ = -1;  // inotify on the output folder: the layout file and the program's output
    std::string display_, layoutPath_, outputPath_;
};

}  // namespace live_test

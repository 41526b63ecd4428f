#include "testbed/live_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace live_test {

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string>& argv, const std::string& stdoutPath, int standardOutput) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int fd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(standardOutput >= 0 ? standardOutput : fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void stop(pid_t* pid, int signal = SIGKILL) {
    if (*pid <= 0) return;
    kill(*pid, signal);
    waitpid(*pid, nullptr, 0);
    *pid = -1;
}

// True once a client can connect to `display`, asked again while the server at `server` lives:
// a server that has just named its display may not take connections yet on a busy machine.
bool displayAnswers(const std::string& display, pid_t server) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (Display* d = XOpenDisplay(display.c_str())) {
            XCloseDisplay(d);
            return true;
        }
        if (waitpid(server, nullptr, WNOHANG) != 0) return false;  // the server is gone
        poll(nullptr, 0, 50);
    }
    return false;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

// The window titled `title` at or below `window`, that takes WM_DELETE_WINDOW; 0 when there is none.
Window closableWindow(Display* display, Window window, const std::string& title, Atom deleteWindow) {
    char* name = nullptr;
    const bool titled = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
    if (name != nullptr) XFree(name);
    Atom* protocols = nullptr;
    int count = 0;
    if (titled && XGetWMProtocols(display, window, &protocols, &count) != 0) {
        const bool takesDelete = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
        XFree(protocols);
        if (takesDelete) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n) != 0) {
        for (unsigned int i = 0; i < n && found == 0; ++i)
            found = closableWindow(display, children[i], title, deleteWindow);
        if (children != nullptr) XFree(children);
    }
    return found;
}

}  // namespace

tools::Picture crop(const tools::Picture& screen, const Rect& r) {
    tools::Picture out;
    out.width = r.w;
    out.height = r.h;
    out.rgba.resize(static_cast<std::size_t>(r.w) * r.h * 4);
    for (int y = 0; y < r.h && r.y + y < screen.height; ++y)
        for (int x = 0; x < r.w && r.x + x < screen.width; ++x) {
            const uint8_t* s = screen.pixel(r.x + x, r.y + y);
            std::copy_n(s, 3, out.pixel(x, y));
            out.pixel(x, y)[3] = 255;
        }
    return out;
}

LiveWindow::LiveWindow(const std::vector<std::string>& args, const std::string& outputDir, bool waitForOutput,
                       const std::vector<std::string>& program, int standardOutput) {
    // Xvfb picks a free display and writes its number to the pipe. -noreset: a server resets when
    // its last client leaves, and on a busy machine the window's connection can fall into that reset
    // after our own check of the display has closed.
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = fork();
    if (xvfb_ == 0) {
        ::close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    if (!displayAnswers(display_, xvfb_)) return;

    // The layout file is renamed into place after every frame; the program's output is appended to.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0) inotify_add_watch(watch_, outputDir.c_str(), IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE);
    layoutPath_ = outputDir + "/layout.txt";
    outputPath_ = outputDir + "/live-output.txt";
    std::vector<std::string> argv = program;
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--layout-file", layoutPath_, "--output-dir", outputDir});
    program_ = spawn(argv, outputPath_, standardOutput);
    Rect ignored;
    started_ = waitForRect(waitForOutput ? "output" : "Fit", &ignored);
    // The pointer over the window gives it the keyboard (no window manager to focus it).
    started_ = started_ && xdotool("mousemove 700 600");
}

LiveWindow::~LiveWindow() {
    stop(&program_);
    stop(&xvfb_, SIGTERM);  // Xvfb then removes its lock file and socket, and its display number is free again
    if (watch_ >= 0) ::close(watch_);
}

Frame LiveWindow::frame() const {
    Frame frame;
    std::istringstream lines(readFile(layoutPath_));
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = splitTabs(line);
        if (f.size() == 2 && f[0] == "frame")
            frame.number = std::atol(f[1].c_str());
        else if (f.size() == 2 && f[0] == "recorded")
            frame.recorded = std::atol(f[1].c_str());
        else if (f.size() == 5)
            frame.widgets[f[0]] = Rect{std::atoi(f[1].c_str()), std::atoi(f[2].c_str()), std::atoi(f[3].c_str()),
                                       std::atoi(f[4].c_str())};
    }
    return frame;
}

bool LiveWindow::ended() {
    if (program_ <= 0) return true;
    int status = 0;
    const pid_t done = waitpid(program_, &status, WNOHANG);
    if (done == 0) return false;
    exitCode_ = done == program_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    program_ = -1;
    return true;
}

bool LiveWindow::waitFor(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
        if (done()) return true;
        if (ended()) return done();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Wakes when a file in the folder changes, and at least once a second to see whether the
        // program is still there (its end changes no file).
        pollfd p{watch_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        char events[4096];
        while (watch_ >= 0 && read(watch_, events, sizeof events) > 0) {
        }
    }
}

// Frame n + 1 may have begun before this call; frames from n + 2 on began after it.
bool LiveWindow::waitFrames(int count) {
    const long seen = frame().number;
    return waitFor([&] { return frame().number >= seen + 1 + count; });
}

bool LiveWindow::eventually(const std::function<bool()>& check) {
    const auto deadline = Clock::now() + kPatience;
    while (!check()) {
        if (Clock::now() >= deadline || !waitFrames(1)) return check();
    }
    return true;
}

bool LiveWindow::rect(const std::string& label, Rect* out) const {
    const Frame f = frame();
    const auto found = f.widgets.find(label);
    if (found == f.widgets.end()) return false;
    *out = found->second;
    return true;
}

bool LiveWindow::waitForRect(const std::string& label, Rect* out) {
    return waitFor([&] { return rect(label, out); });
}

bool LiveWindow::settle() { return waitFrames(2); }

bool LiveWindow::xdotool(const std::string& arguments) {
    return std::system(("DISPLAY=" + display_ + " xdotool " + arguments).c_str()) == 0 && settle();
}

// The button is held over whole frames, as a person holds it.
bool LiveWindow::click(const std::string& label) {
    Rect r;
    return waitForRect(label, &r) &&
           xdotool("mousemove " + std::to_string(r.centreX()) + " " + std::to_string(r.centreY())) &&
           xdotool("mousedown 1") && xdotool("mouseup 1");
}

// Taps: the window takes presses shorter than a frame, and a key held for long would repeat.
bool LiveWindow::key(const std::string& keys) {
    std::istringstream each(keys);
    std::string k;
    bool ok = true;
    while (ok && each >> k) ok = xdotool("key " + k);
    return ok;
}

bool LiveWindow::type(const std::string& text) { return xdotool("type --delay 60 '" + text + "'"); }

bool LiveWindow::drop(const std::string& file, int x, int y) {
    const std::string command =
        "DISPLAY=" + display_ + " " + XDND_SENDER + " '" + file + "' " + std::to_string(x) + " " + std::to_string(y);
    return std::system(command.c_str()) == 0 && settle();
}

tools::Picture LiveWindow::capture() {
    const std::string path = layoutPath_ + ".capture.png";
    tools::Picture picture;
    std::string error;
    if (std::system(("import -display " + display_ + " -window root " + path).c_str()) != 0)
        error = "import failed";
    else
        tools::loadPicture(path, &picture, &error);
    if (!error.empty()) std::fprintf(stderr, "capture: %s\n", error.c_str());
    return picture;
}

std::string LiveWindow::output() const { return readFile(outputPath_); }

bool LiveWindow::waitForOutput(const std::string& text) {
    return waitFor([&] { return output().find(text) != std::string::npos; });
}

bool LiveWindow::closeFromWindowManager(const std::string& title) {
    Display* display = XOpenDisplay(display_.c_str());
    if (display == nullptr) return false;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const Window window = closableWindow(display, DefaultRootWindow(display), title, deleteWindow);
    if (window != 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0 && settle();
}

int LiveWindow::waitForExit() {
    waitFor([] { return false; });  // until the program ends, or kPatience
    return ended() ? exitCode_ : -1;
}

int LiveWindow::close() {
    // Esc closes what is open first (a list, a prompt, a text field that has the keyboard), then asks
    // when values are unsaved, then quits: each press is followed by two frames drawn, so the window
    // shows what the press did (the question, say) before the next one.
    for (int attempt = 0; attempt < 4 && !ended(); ++attempt) key("Escape");
    if (!ended()) {
        stop(&program_);
        return -1;
    }
    return exitCode_;
}

}  // namespace live_test

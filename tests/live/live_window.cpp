/*
 * Drives a program on its own X display and reads back what it shows and prints. The constructor
 * starts Xvfb, learns the display number through a pipe, then starts the program there. A click
 * looks its label up in the layout file and sends the centre of that rectangle to xdotool. Waiting
 * is done by polling: the layout and output files are read again until the wanted entry appears or
 * the time is up.
 */
#include "live_window.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace live_test {

namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::string& stdoutPath, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!stdoutPath.empty()) {
        const int fd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both streams share one open file and so one offset, which keeps them from overwriting
        // each other.
        dup2(fd, 1);
        dup2(fd, 2);
    } else {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
    }
    (void)keepFd;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
}

// Waits for the process to end within `timeoutMs`; its exit code, or -1 (signal or timeout).
int waitFor(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG keeps the deadline in force; after a timeout the process is still running and
        // can be waited for again.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pause(20);
    }
    return -1;
}

void stop(pid_t* pid) {
    // An id of -1 must not reach kill, where it would address every process the user may signal.
    if (*pid <= 0) return;
    kill(*pid, SIGKILL);
    waitpid(*pid, nullptr, 0);
    *pid = -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LiveWindow::LiveWindow(const std::vector<std::string>& args, const std::string& outputDir, bool waitForOutput,
                       const std::vector<std::string>& program) {
    // Xvfb picks a free display and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = fork();
    if (xvfb_ == 0) {
        ::close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    // With the write end closed here, an Xvfb that exits early ends the read loop with no digits,
    // and started() stays false.
    if (number.empty()) return;
    display_ = ":" + number;
    // Changes the test process's own environment, which the program started below inherits.
    setenv("DISPLAY", display_.c_str(), 1);

    layoutPath_ = outputDir + "/layout.txt";
    outputPath_ = outputDir + "/live-output.txt";
    std::vector<std::string> argv = program;
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--layout-file", layoutPath_, "--output-dir", outputDir});
    program_ = spawn(argv, outputPath_);
    Rect ignored;
    started_ = rect(waitForOutput ? "output" : "Fit", &ignored, 15000);
    // The pointer over the window gives it the keyboard (no window manager to focus it).
    xdotool("mousemove 700 600");
}

LiveWindow::~LiveWindow() {
    // The program goes first, while its display still exists. Ids left at -1 by an early return
    // are skipped.
    stop(&program_);
    stop(&xvfb_);
}

std::map<std::string, Rect> LiveWindow::readLayout() const {
    std::map<std::string, Rect> layout;
    std::istringstream lines(readFile(layoutPath_));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string label;
        Rect r;
        // A line is a label, a tab and four numbers, so labels may hold spaces. Incomplete lines
        // are skipped, and a repeated label keeps its last rectangle.
        if (std::getline(fields, label, '\t') && fields >> r.x >> r.y >> r.w >> r.h) layout[label] = r;
    }
    return layout;
}

bool LiveWindow::rect(const std::string& label, Rect* out, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The file is read at least once, even with a timeout of 0.
    do {
        const std::map<std::string, Rect> layout = readLayout();
        const auto found = layout.find(label);
        if (found != layout.end()) {
            *out = found->second;
            return true;
        }
        pause(30);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool LiveWindow::xdotool(const std::string& arguments) {
    return std::system(("DISPLAY=" + display_ + " xdotool " + arguments).c_str()) == 0;
}

bool LiveWindow::click(const std::string& label) {
    Rect r;
    if (!rect(label, &r)) return false;
    // The comma expression waits 150 ms after a successful click, then yields true.
    return xdotool("mousemove " + std::to_string(r.centreX()) + " " + std::to_string(r.centreY()) +
                   " sleep 0.3 mousedown 1 sleep 0.3 mouseup 1") &&
           (pause(150), true);
}

// Each key is held for a moment, as a person types (the window also takes taps shorter than a frame).
bool LiveWindow::key(const std::string& keys) {
    // Keys are separated by spaces and pressed in turn: "ctrl+a BackSpace" holds and releases
    // ctrl+a, then BackSpace, within one xdotool call.
    std::istringstream each(keys);
    std::string k, command;
    while (each >> k) command += " keydown " + k + " sleep 0.1 keyup " + k + " sleep 0.1";
    return xdotool(command) && (pause(150), true);
}

bool LiveWindow::type(const std::string& text) {
    // The text is placed between single quotes as it is, so it must not contain one.
    return xdotool("type --delay 60 '" + text + "'") && (pause(150), true);
}

// A failure is printed to stderr rather than returned, so callers see it only as a picture that
// does not match. Each capture uses the same path.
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

bool LiveWindow::waitForOutput(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        // Searches everything printed since the start, so text from an earlier action matches at
        // once.
        if (output().find(text) != std::string::npos) return true;
        pause(30);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

int LiveWindow::close() {
    if (program_ <= 0) return -1;
    // Esc again if the first press went to a text field that had just let go of the keyboard.
    int code = -1;
    for (int attempt = 0; attempt < 3 && code == -1; ++attempt) {
        key("Escape");
        code = waitFor(program_, 3000);
    }
    if (code == -1) stop(&program_);
    // Forgetting the id keeps the destructor from signalling a process already waited for, and
    // makes a second close return -1.
    program_ = -1;
    return code;
}

}  // namespace live_test

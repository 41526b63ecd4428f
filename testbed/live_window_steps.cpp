/*
 * Drives the window's controls through chained inputs that stop at the first failure, each
 * returning only after the window has drawn it, and moves small text files to and from disk.
 */
#include "testbed/live_window_steps.h"

#include <fstream>
#include <sstream>

namespace live_test {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool typeInto(LiveWindow& window, const std::string& label, int dx, const std::string& text) {
    Rect r;
    if (!window.waitForRect(label, &r)) return false;
    // Separate calls put frames between press and release, and Ctrl stays held around both.
    for (const std::string& s :
         {"mousemove " + std::to_string(r.x + dx) + " " + std::to_string(r.centreY()), std::string("keydown ctrl"),
          std::string("mousedown 1"), std::string("mouseup 1"), std::string("keyup ctrl")})
        if (!window.xdotool(s)) return false;
    // xdotool would read a leading '-' as an option of its own: that one goes as a key.
    const bool negative = !text.empty() && text[0] == '-';
    // The old content is cleared first; "-0.5" then goes as the minus key followed by "0.5".
    return window.key("ctrl+a BackSpace") && (!negative || window.key("minus")) &&
           window.type(negative ? text.substr(1) : text) && window.key("Return");
}

bool saveValues(LiveWindow& window, const std::string& path) {
    return window.key("ctrl+s ctrl+a BackSpace") && window.type(path) && window.key("Return") &&
           window.waitForOutput("preset saved: " + path);
}

nlohmann::json presetValues(const std::string& path) {
    // With exceptions off, a missing or malformed file parses to a discarded value, which is no
    // object, so the result is empty instead of a throw.
    const nlohmann::json json = nlohmann::json::parse(readText(path), nullptr, false);
    return json.is_object() ? json.value("parameters", nlohmann::json::object()) : nlohmann::json::object();
}

}  // namespace live_test

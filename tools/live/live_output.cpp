// The live window's output window: opened on a monitor by --output-monitor, the toolbar's Output
// menu or O, drawn after the main window each frame, closed when asked or when its monitor goes.
#include "live_app_class.h"

namespace live {
namespace {

std::vector<MonitorDescription> describe(GLFWmonitor* const* monitors, int count) {
    std::vector<MonitorDescription> described;
    for (int i = 0; i < count; ++i) {
        MonitorDescription d;
        const char* name = glfwGetMonitorName(monitors[i]);
        d.name = name != nullptr ? name : "monitor";
        glfwGetMonitorPos(monitors[i], &d.x, &d.y);
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitors[i])) {
            d.width = mode->width;
            d.height = mode->height;
        }
        described.push_back(d);
    }
    return described;
}

std::vector<MonitorDescription> currentMonitors() {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    return describe(monitors, count);
}

}  // namespace

void LiveApp::startOutput() {
    if (!options_.outputMonitor) return;
    const MonitorPick pick = pickMonitor(currentMonitors(), *options_.outputMonitor);
    if (pick.index < 0)
        setStatus(pick.error, true);
    else
        openOutput(pick.index);
}

void LiveApp::openOutput(int index) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    if (index < 0 || index >= count) {
        setStatus("no output window: the window system reports no monitor", true);
        return;
    }
    const MonitorDescription chosen = describe(monitors, count)[index];
    output_.close();  // from the monitor it was on
    std::string error;
    if (!output_.open(window_, monitors[index], &LiveApp::onKey, this, &error)) {
        setStatus("no output window: " + error, true);
        return;
    }
    outputChoice_ = chosen;
    setStatus("output window on " + monitorLabel(chosen, index), false);
}

void LiveApp::closeOutput(const std::string& why) {
    if (!output_.isOpen()) return;
    output_.close();
    setStatus("output window closed" + why, false);
}

void LiveApp::toggleOutput() {
    if (output_.isOpen())
        closeOutput("");
    else
        openOutput(monitorToReopen(currentMonitors(), outputChoice_));
}

// "Output": Off, or one of the monitors the window system reports, listed afresh when the menu
// is open (so a monitor plugged in shows up) and not otherwise (each costs a query of the server).
void LiveApp::drawOutputMenu() {
    const bool on = output_.isOpen() && outputChoice_;
    ImGui::SetNextItemWidth(110);
    if (ImGui::BeginCombo("Output", on ? outputChoice_->name.c_str() : "Off")) {
        const std::vector<MonitorDescription> monitors = currentMonitors();
        const int current = on ? monitorToReopen(monitors, outputChoice_) : -1;
        if (ImGui::Selectable("Off", !on)) closeOutput("");
        layout_.addLastItem("Output/Off");
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const bool here = static_cast<int>(i) == current;
            if (ImGui::Selectable(monitorLabel(monitors[i], i).c_str(), here) && !here) openOutput(static_cast<int>(i));
            layout_.addLastItem("Output/" + std::to_string(i + 1));
        }
        ImGui::EndCombo();
    }
    layout_.addLastItem("Output");
}

void LiveApp::presentOutput() {
    const std::string lost = output_.lost();
    if (!lost.empty()) closeOutput(": " + lost);
    if (!output_.isOpen()) return;
    const bool shown = plugin_ && plugin_->running() && haveOutput_;
    if (shown)
        output_.present(gl_, plugin_->output().texture(), plugin_->output().width(), plugin_->output().height());
    else
        output_.present(gl_, 0, 0, 0);
    if (!layout_.enabled()) return;
    const PixelRect picture = output_.picture();
    int x = 0, y = 0;
    glfwGetWindowPos(window_, &x, &y);  // the recorder counts from the main window's corner
    layout_.add("output window", picture.x - x, picture.y - y, picture.width, picture.height);
}

}  // namespace live

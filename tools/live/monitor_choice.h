// Which monitor the output window goes on, and where the picture sits on it: pure functions over
// descriptions of the monitors (GLFW's glfwGetMonitors at run time, a given list in the tests).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace live {

// A monitor as GLFW reports it: its name and its place on the desktop, in screen coordinates.
// GLFW lists the primary monitor first.
struct MonitorDescription {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

// The menu's and the status line's words for monitor `index` of a list: "1: HDMI-1 1920x1080 at 0,0".
std::string monitorLabel(const MonitorDescription& monitor, std::size_t index);

struct MonitorPick {
    int index = -1;     // into the list; -1 when none is picked
    std::string error;  // why not, when none is: for the status line
};

// --output-monitor N: monitors are counted from 1 in the list's order (1 is the primary).
MonitorPick pickMonitor(const std::vector<MonitorDescription>& monitors, int number);

// What the output key opens on: the monitor chosen last when it is still there (the same name at
// the same place; another monitor may have taken its number), else the last one listed, which with
// two monitors is the one that is not the primary. -1 when there is none.
int monitorToReopen(const std::vector<MonitorDescription>& monitors,
                    const std::optional<MonitorDescription>& chosenLast);

// The picture of pictureWidth x pictureHeight fitted into an area, keeping its proportions: as
// large as fits, centred, in whole pixels; the rest of the area is left for black bars.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;  // from the area's top-left corner
};
PixelRect fitKeepingAspect(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

}  // namespace live

/*
 * Works out monitor labels, the monitor to use and the picture's rectangle from its arguments
 * alone, keeping no state between calls. Users see numbers counted from 1 while the results are
 * indices from 0, so labels and picks agree only for the same list in the same order.
 */
#include "monitor_choice.h"

#include <algorithm>
#include <cstdint>

namespace live {

std::string monitorLabel(const MonitorDescription& monitor, std::size_t index) {
    return std::to_string(index + 1) + ": " + monitor.name + " " + std::to_string(monitor.width) + "x" +
           std::to_string(monitor.height) + " at " + std::to_string(monitor.x) + "," + std::to_string(monitor.y);
}

MonitorPick pickMonitor(const std::vector<MonitorDescription>& monitors, int number) {
    // Testing for 1 first keeps a negative number from turning into a huge unsigned one in the
    // cast. Number 2 gives index 1.
    if (number >= 1 && static_cast<std::size_t>(number) <= monitors.size()) return MonitorPick{number - 1, ""};
    std::string error = "no output window: there is no monitor " + std::to_string(number) + "; ";
    if (monitors.empty()) return MonitorPick{-1, error + "the window system reports none"};
    error += "the window system reports " + std::to_string(monitors.size()) + " (";
    for (std::size_t i = 0; i < monitors.size(); ++i) error += (i ? ", " : "") + monitorLabel(monitors[i], i);
    return MonitorPick{-1, error + ")"};
}

int monitorToReopen(const std::vector<MonitorDescription>& monitors,
                    const std::optional<MonitorDescription>& chosenLast) {
    if (chosenLast) {
        // Width and height are left out, so a monitor whose resolution changed is still
        // recognised.
        const auto same = [&](const MonitorDescription& m) {
            return m.name == chosenLast->name && m.x == chosenLast->x && m.y == chosenLast->y;
        };
        const auto found = std::find_if(monitors.begin(), monitors.end(), same);
        if (found != monitors.end()) return static_cast<int>(found - monitors.begin());
    }
    return static_cast<int>(monitors.size()) - 1;
}

PixelRect fitKeepingAspect(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return PixelRect{};
    // Compared in integers, so a picture of the area's own proportions fills it exactly.
    const int64_t across = int64_t{areaWidth} * pictureHeight, down = int64_t{areaHeight} * pictureWidth;
    int width = areaWidth, height = areaHeight;
    // Adding half the divisor rounds to the nearest pixel. A 1920x1080 picture in a 1920x1200 area
    // has across 2073600 and down 2304000, so the height becomes 1080, with bars of 60 above and
    // below.
    if (across > down)  // the area is wider than the picture: bars left and right
        width = static_cast<int>((int64_t{areaHeight} * pictureWidth + pictureHeight / 2) / pictureHeight);
    else if (across < down)  // taller: bars above and below
        height = static_cast<int>((int64_t{areaWidth} * pictureHeight + pictureWidth / 2) / pictureWidth);
    // An extreme shape can round to 0: a 1000x1 picture in a 100x100 area gets height 0, raised
    // here to 1.
    width = std::clamp(width, 1, areaWidth);
    height = std::clamp(height, 1, areaHeight);
    return PixelRect{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

}  // namespace live

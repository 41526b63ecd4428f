// The scenes of scenes.txt as `glintary render` drew them twice before this test runs: by the
// Windows build (Ovrin_Glintary.dll loaded by the Windows loader, drawing through WGL) and by the
// Linux build (Ovrin_Glintary.so through EGL). Both draw with the same GLSL on Mesa's llvmpipe, so
// they must agree the way the Linux whole-frame tests demand of anything not driven by a hash:
// every value of every pixel within 2/255. The values compared are the plugin's premultiplied
// output; the PNGs hold it with straight alpha, which would magnify the rounding of faint pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/picture.h"

namespace {

constexpr double kTolerance = 2.0 / 255.0;

struct Scene {
    std::string name;
    std::string line;  // as written in the list, for the failure messages
};

std::vector<Scene> readScenes() {
    std::vector<Scene> scenes;
    std::ifstream list(SCENE_LIST);
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        scenes.push_back({line.substr(0, line.find('|')), line});
    }
    return scenes;
}

// Premultiplied value of channel c (alpha itself for c == 3), in 0..1.
double premultiplied(const uint8_t* px, int c) {
    const double alpha = px[3] / 255.0;
    return c == 3 ? alpha : px[c] / 255.0 * alpha;
}

struct Difference {
    double worst = 0.0;
    int x = -1, y = -1, channel = -1;
    long beyond = 0;     // values beyond the tolerance
    long identical = 0;  // pixels equal in all four bytes
};

Difference compare(const tools::Picture& a, const tools::Picture& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* pa = a.pixel(x, y);
            const uint8_t* pb = b.pixel(x, y);
            d.identical += pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2] && pa[3] == pb[3];
            for (int c = 0; c < 4; ++c) {
                const double diff = std::fabs(premultiplied(pa, c) - premultiplied(pb, c));
                d.beyond += diff > kTolerance;
                if (diff > d.worst) {
                    d.worst = diff;
                    d.x = x, d.y = y, d.channel = c;
                }
            }
        }
    }
    return d;
}

TEST(SceneComparison, WindowsAndLinuxBuildsDrawTheSameScenes) {
    const std::vector<Scene> scenes = readScenes();
    ASSERT_FALSE(scenes.empty()) << "no scene in " << SCENE_LIST;
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.line);
        tools::Picture fromLinux, fromWindows;
        std::string error;
        ASSERT_TRUE(tools::loadPicture(std::string(LINUX_SCENES) + "/" + scene.name + ".png", &fromLinux, &error))
            << error;
        ASSERT_TRUE(tools::loadPicture(std::string(WINDOWS_SCENES) + "/" + scene.name + ".png", &fromWindows, &error))
            << error;
        ASSERT_EQ(fromWindows.width, fromLinux.width);
        ASSERT_EQ(fromWindows.height, fromLinux.height);

        const Difference d = compare(fromWindows, fromLinux);
        const long pixels = static_cast<long>(fromLinux.width) * fromLinux.height;
        EXPECT_EQ(d.beyond, 0) << "worst difference " << d.worst * 255.0 << "/255 at (" << d.x << ", " << d.y
                               << ") channel " << d.channel << " (top row 0)";
        std::printf("%-32s %ldx%ld: %ld of %ld pixels identical, worst difference %.3f/255\n", scene.name.c_str(),
                    static_cast<long>(fromLinux.width), static_cast<long>(fromLinux.height), d.identical, pixels,
                    d.worst * 255.0);
    }
}

}  // namespace

// The live window under Xvfb, end to end, at the default preview size (640x360) with Glintary's
// defaults (Twinkle Speed 0, so only a changed value changes the picture):
//   LiveWindowRates      the window's frame rate, the plugin's frames per second and its time per
//                        call (wall time of the call, and GL timer queries), from the summary
//                        line glintary-live prints when it closes; output_window:1 with the output
//                        window open on Xvfb's monitor (1280x800, the output fitted to 1280x720).
//   LiveClickToPicture   from a click on a slider (xdotool) to the changed picture on the screen
//                        (polled with XGetImage): manual time, one click per iteration.
//
//   build/bin/glintary_live_bench                       (about half a minute)
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testbed/live_window.h"

namespace {

using live_test::LiveWindow;
using live_test::Rect;

struct Folder {
    std::string dir;
    Folder() {
        char pattern[] = "/tmp/glintary_live_bench_XXXXXX";
        if (mkdtemp(pattern) != nullptr) dir = pattern;
        std::ofstream(dir + "/still.json") << R"({"parameters": {"Twinkle Speed": 0}})";
    }
    ~Folder() {
        std::error_code ignored;  // a folder left in /tmp spoils no measurement
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

void BM_LiveWindowRates(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        std::vector<std::string> args{"--preset", folder.dir + "/still.json"};
        if (state.range(0) != 0) args.insert(args.end(), {"--output-monitor", "1"});
        LiveWindow window(args, folder.dir);
        if (!window.started()) {
            state.SkipWithError("the window did not start");
            return;
        }
        window.waitFrames(300);  // rates over a few hundred frames
        window.close();
        double seconds = 0, windowRate = 0, pluginRate = 0, wallMs = 0, gpuMs = 0;
        const std::string out = window.output();
        if (state.range(0) != 0 && out.find("output window on 1: ") == std::string::npos) {
            state.SkipWithError(("the output window did not open: " + out).c_str());
            return;
        }
        const std::size_t at = out.rfind("glintary-live: ");
        if (at == std::string::npos ||
            std::sscanf(out.c_str() + at,
                        "glintary-live: %lf s: window %lf frames/s; plugin %lf frames/s, %lf ms a call (wall), "
                        "%lf ms (GPU)",
                        &seconds, &windowRate, &pluginRate, &wallMs, &gpuMs) != 5) {
            state.SkipWithError(("no summary line in: " + out).c_str());
            return;
        }
        state.counters["window_fps"] = windowRate;
        state.counters["plugin_fps"] = pluginRate;
        state.counters["plugin_call_ms"] = wallMs;
        state.counters["plugin_gpu_ms"] = gpuMs;
        state.counters["plugin_capacity_fps"] = wallMs > 0 ? 1000.0 / wallMs : 0.0;
    }
}
BENCHMARK(BM_LiveWindowRates)->ArgName("output_window")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// A block of the output's pixels, straight from the X server.
std::string grab(Display* display, const Rect& r) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line) * r.h);
    XDestroyImage(image);
    return pixels;
}

void BM_LiveClickToPicture(benchmark::State& state) {
    Folder folder;
    LiveWindow window({"--preset", folder.dir + "/still.json"}, folder.dir);
    Rect slider, output;
    if (!window.started() || !window.rect("Brightness", &slider) || !window.rect("output", &output)) {
        state.SkipWithError("the window did not start");
        return;
    }
    Display* display = XOpenDisplay(window.display().c_str());
    const Rect block{output.centreX() - 64, output.centreY() - 64, 128, 128};
    window.waitFrames(10);
    bool high = false;
    for (auto _ : state) {
        high = !high;
        const std::string before = grab(display, block);
        const int x = slider.x + (high ? slider.w * 4 / 5 : slider.w / 5);
        const auto clicked = std::chrono::steady_clock::now();
        // Straight to xdotool: the driver's own input calls wait for frames before they return.
        if (std::system(("DISPLAY=" + window.display() + " xdotool mousemove " + std::to_string(x) + " " +
                         std::to_string(slider.centreY()) + " click 1")
                            .c_str()) != 0) {
            state.SkipWithError("xdotool could not click");
            break;
        }
        bool changed = false;
        while (!changed && std::chrono::steady_clock::now() - clicked < std::chrono::seconds(5))
            changed = grab(display, block) != before;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
        if (!changed) {
            state.SkipWithError("the picture did not change within 5 s");
            break;
        }
        state.SetIterationTime(seconds);
        window.waitFrames(2);  // let the window settle before the next click
    }
    XCloseDisplay(display);
    window.close();
}
BENCHMARK(BM_LiveClickToPicture)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

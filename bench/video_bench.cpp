// Throughput of `glintary render` on a clip: a 1280x720 H.264 clip from ffmpeg's test source,
// through the plugin with its defaults, into H.264 again, as fast as it goes (no pacing to the
// clip's rate). Reports frames per second and the share of the frame loop spent waiting for
// decoded frames, in the plugin (upload, processing, read-back) and handing frames to the encoder.
// ffmpeg runs in its own processes, so decoding and encoding overlap with the plugin's work and
// the shares are the time the renderer waits for each side.
//
//   build/bin/glintary_video_bench                      (about a minute on two cores)
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/video_render.h"

namespace {

constexpr int kFrames = 25;

struct Clip {
    std::string dir, path;
    bool ok = false;
    Clip() {
        char pattern[] = "/tmp/glintary_video_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = pattern;
        path = dir + "/clip.mp4";
        const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v " +
                                 std::to_string(kFrames) + " -c:v libx264 -pix_fmt yuv420p '" + path + "'";
        ok = std::system(make.c_str()) == 0;
    }
    ~Clip() {
        std::error_code ignored;  // a folder left in /tmp spoils no measurement
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

void BM_VideoClip720p(benchmark::State& state) {
    static Clip clip;
    if (!clip.ok) {
        state.SkipWithError("ffmpeg could not make the test clip");
        return;
    }
    tools::RenderRequest request;
    request.inputs = {clip.path};
    request.output = clip.dir + "/out.mp4";
    request.plugin = GLINTARY_MODULE_PATH;
    request.quiet = true;
    tools::VideoRenderStats total;
    for (auto _ : state) {
        tools::VideoRenderStats stats;
        if (tools::renderVideo(request, {false, &stats}) != 0) {
            state.SkipWithError("the render failed");
            return;
        }
        state.SetIterationTime(stats.totalSeconds);
        total.frames += stats.frames;
        total.decodeSeconds += stats.decodeSeconds;
        total.pluginSeconds += stats.pluginSeconds;
        total.encodeSeconds += stats.encodeSeconds;
        total.totalSeconds += stats.totalSeconds;
    }
    state.counters["fps"] = total.frames / total.totalSeconds;
    state.counters["decode_share"] = total.decodeSeconds / total.totalSeconds;
    state.counters["plugin_share"] = total.pluginSeconds / total.totalSeconds;
    state.counters["encode_share"] = total.encodeSeconds / total.totalSeconds;
}
BENCHMARK(BM_VideoClip720p)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

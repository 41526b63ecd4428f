// glintary-live: a window to see and tune any FFGL 2 plugin. `glintary live` runs it; it is a
// program of its own so that the command-line tool stays free of window-system libraries.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/interrupt_watcher.h"
#include "glintary_commit.h"
#include "host/module_crash.h"
#include "live_app.h"
#include "parent_console.h"

int main(int argc, char** argv) {
    live::useParentConsole();
    live::LiveOptions options;
    std::string size;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // `glintary live` starts this program with the hidden flag, so that --help and --version name
    // the command the user typed; run as itself, the program names itself.
    const char* const runByTool = "--run-by-glintary";
    const bool throughTool = std::find(args.begin(), args.end(), runByTool) != args.end();
    CLI::App app(
        "A live window for any FFGL 2 plugin: the output over a picture, video or camera, and a panel "
        "of its parameters.",
        throughTool ? "glintary live" : "glintary-live");
    tools::setUpCommandParser(app);
    app.add_flag(runByTool)->group("");
    // Through the tool, the tool's own version line; run as itself, the same line under its own name.
    app.set_version_flag("--version", std::string(throughTool ? "glintary " : "glintary-live ") + GLINTARY_VERSION_TEXT,
                         "the version of this program");
    app.add_option("input", options.input,
                   "picture (PNG, JPEG), video or image sequence (frame_%04d.png); "
                   "default: the built-in test picture");
    app.add_option("--input-b", options.inputB,
                   "a mixer's second input (picture, video or image sequence); default: the test picture turned "
                   "around");
    app.add_option("--bpm", options.bpm, "the tempo sent to the module, in beats a minute (default 120)")
        ->check(CLI::Range(1.0f, 999.0f));
    tools::addHostTimeUnitOption(app, &options.hostTimeUnit);
    app.add_option("--plugin", options.plugin, "FFGL 2 module; default: Ovrin_Glintary beside the program");
    app.add_option("--preset", options.preset, "preset JSON to apply at start (the one render --preset reads)");
    app.add_option("--audio", options.audio,
                   "audio file whose spectrum fills the module's FFT buffers (default: the input's own audio)");
    app.add_flag("--audio-in", options.audioIn, "fill the FFT buffers from the default audio capture device");
    app.add_option("--size", size, "preview size WxH (default 640x360)");
    app.add_option("--output-monitor", options.outputMonitor,
                   "open the output window (the output alone, fullscreen) on monitor N, counted from 1 (the "
                   "primary) in the order of the toolbar's Output menu; a number with no monitor gives a status "
                   "line and no output window");
    app.add_option("--camera", options.camera, "a camera, e.g. /dev/video0 (video4linux, through ffmpeg)");
    app.add_flag("--watch", options.watch, "load the module again whenever its file changes (a rebuild)");
    app.add_option("--midi-api", options.midiApi,
                   "MIDI input through auto (JACK when a JACK server runs, else ALSA), alsa, jack or none")
        ->check(CLI::IsMember({"auto", "alsa", "jack", "none"}));
    app.add_option("--midi-in", options.midiIn,
                   "open the MIDI input ports whose name contains NAME (default: every port present at start)");
    app.add_option("--osc-port", options.oscPort,
                   "listen for OSC (/glintary/<parameter name>) on this UDP port; 0 for any free port")
        ->check(CLI::Range(0, 65535));
    app.add_option("--output-dir", options.outputDir, "where snapshots, recordings and presets go (default: .)");
    app.add_option("--preset-dir", options.presetDir,
                   "your presets, listed in the preset browser beside the shipped ones (default: --output-dir)");
    app.add_option("--session", options.session,
                   "session file: restored at start when it exists (module, inputs, values, A/B, view), "
                   "saved with Ctrl+Shift+S");
    app.add_flag("--check-contract", options.checkContract,
                 "check the GL context contract after every plugin call (always on in debug builds)");
    tools::addHostGlewFlag(app, &options.hostGlew);
    app.add_option("--layout-file", options.layoutFile,
                   "testing aid: after every frame, write the frames drawn and each widget's label and screen "
                   "rectangle (x y w h) to FILE");
    app.footer(
        "A mixer's inputs A and B come from the input and --input-b; a source gets none. "
        "Keys: Space pause, . step, S snapshot, R record, F fullscreen, O output window, T tap tempo, Tab panel, "
        "Ctrl+O open, Ctrl+M open a module, Ctrl+S save preset, Ctrl+Shift+S save session, Ctrl+Z undo, Ctrl+Shift+Z "
        "redo, F1 help, Esc or Ctrl+Q quit.");
    if (const std::optional<int> code = tools::parseCommandLine(app, "live", args)) return *code;
    if (!size.empty() && !tools::parseSize(size, &options.width, &options.height))
        return tools::usageError("live", "--size takes WxH, e.g. 640x360; got '" + size + "'");
    host::reportModuleCrashes("glintary live");
#ifndef _WIN32
    // A recorder that ends, or a standard output whose reader went away, is an error on a write
    // (EPIPE), which the window reports and survives, instead of a death without a word.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Ctrl-C, SIGTERM and SIGHUP (Windows: Ctrl+C and the console closed) end the window like
    // closing it, so its module copies are removed. Made before the window's GL context, whose
    // driver threads must inherit the blocked signals.
    tools::InterruptWatcher interrupts("glintary live");
    options.stopRequested = &tools::InterruptWatcher::interrupted;
    const int code = live::runLive(options);
    return tools::InterruptWatcher::received() != 0 ? 128 + tools::InterruptWatcher::received() : code;
}

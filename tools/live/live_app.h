// The live window: GLFW window with a GL 4.1 core context, the plugin in that context, the
// parameter panel, the output view, the keys, presets, drops, snapshots, recording and --watch.
#pragma once

#include <optional>
#include <string>

#include "host/host_timing.h"

namespace live {

struct LiveOptions {
    std::string input;              // picture, video or image sequence; "" for the test picture
    std::string inputB;             // a mixer's second input; "" for the test picture turned around
    std::string camera;             // a video4linux device, read through ffmpeg
    std::string plugin;             // "" for the default module beside the program
    std::string preset;             // applied at start; Ctrl+S offers it as the place to save
    std::string audio;              // what FFT buffers hear; "" for the input's own audio track
    bool audioIn = false;           // FFT buffers hear the default capture device instead
    int width = 640, height = 360;  // preview size
    float bpm = 120.0f;             // the tempo sent to the module (code 38)
    host::HostTimeUnit hostTimeUnit = host::kDefaultHostTimeUnit;  // of the time sent (code 20)
    bool watch = false;
    bool checkContract = false;         // always on in debug builds
    bool hostGlew = true;               // false after --no-host-glew (host::SessionOptions::hostGlew)
    std::string layoutFile;             // testing aid: each widget's label and screen rectangle
    std::string outputDir = ".";        // where snapshots and recordings go
    std::string presetDir;              // the user's presets in the browser; "" for outputDir
    std::string session;                // restored at start when it exists; Ctrl+Shift+S saves there
    std::string midiApi = "auto";       // auto, alsa, jack, none (midi_input.h)
    std::string midiIn;                 // "": every MIDI input port present at start; else those whose name has it
    int oscPort = -1;                   // OSC on this UDP port; 0 any free port; negative: no OSC
    bool (*stopRequested)() = nullptr;  // polled once a frame: true ends the window as closing it does
    // The output window's monitor at start, counted from 1 (the primary); none when not given.
    std::optional<int> outputMonitor;
};

// Runs the window until it is closed; the exit code (0 unless the window system fails).
int runLive(const LiveOptions& options);

}  // namespace live

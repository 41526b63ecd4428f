// POSIX only (runs ffmpeg and ffprobe as child processes): left out of builds for other systems.
//
// Video through Debian's ffmpeg: ffprobe describes an input, one ffmpeg decodes it into raw RGBA
// frames on a pipe, another encodes raw RGBA frames from a pipe into a file. Image sequences
// (a name with a printf pattern such as frame_%04d.png) work both ways. Paths are handed to
// ffmpeg with the "file:" prefix, so a name with a colon or a leading dash is only ever a file.
#pragma once

#include <string>
#include <vector>

#include "host/child_process.h"
#include "media/frame_rate.h"
#include "media/media_kind.h"
#include "media/picture.h"

namespace tools {

struct VideoInfo {
    int width = 0, height = 0;
    FrameRate rate;         // average frame rate, or the stream's base rate when that is unknown
    double seconds = -1.0;  // -1 when unknown
    long frames = -1;       // -1 when the container does not say
};

// Describes the first video stream of `path` (an image sequence is read at `sequenceRate`).
// False and *error ("cannot read 'x.mp4': Invalid data found when processing input") when the
// file cannot be read or holds no video.
// `inputFormat` names an ffmpeg input format for a device, e.g. "v4l2" for a camera; the path is
// then the device's and is handed over as it is.
bool probeVideo(const std::string& path, const FrameRate& sequenceRate, VideoInfo* info, std::string* error,
                const std::string& inputFormat = "");

struct DecodeRequest {
    std::string path;
    FrameRate sequenceRate;   // for image sequences: the rate at which their pictures are read
    FrameRate rate;           // frames come out at this rate (dropped or repeated to match)
    long maxFrames = -1;      // -1: no limit
    double maxSeconds = -1;   // -1: no limit
    std::string inputFormat;  // "" for files; "v4l2" for a camera device (see probeVideo)
    bool loop = false;        // start the input again at its end, for ever (a live preview's loop)
};

// The ffmpeg command lines, exposed so tests and the documentation can show them.
std::vector<std::string> decoderCommand(const DecodeRequest& request);

// A running decoder. Frames are width x height RGBA, top row first, as the input's own size.
class VideoDecoder {
public:
    enum class Result { Frame, End, Error };

    bool start(const DecodeRequest& request, int width, int height, std::string* error);
    // The next frame into *frame (resized as needed). End after the last one; Error (with *error)
    // when the stream stops inside a frame or cannot be read.
    Result read(Picture* frame, std::string* error, bool (*stop)() = nullptr);
    // After End: reaps ffmpeg and checks how it ended. False and *error when it failed.
    bool finish(std::string* error);

    host::ChildProcess& process() { return process_; }

private:
    host::ChildProcess process_;
    std::string path_;
    int width_ = 0, height_ = 0;
};

// How frames are stored in an output file, chosen by its extension.
struct OutputFormat {
    bool sequence = false;    // an image sequence (one file per frame)
    bool keepsAlpha = false;  // PNG sequences keep straight alpha; video formats get the frame over black
    bool evenSize = false;    // H.264 in 4:2:0 needs an even width and height
    std::vector<std::string> codecArguments;
};
OutputFormat outputFormatFor(const std::string& path);

std::vector<std::string> encoderCommand(const std::string& path, const OutputFormat& format, int width, int height,
                                        const FrameRate& rate);

// A running encoder writing `path` (normally a temporary name; the caller renames it).
class VideoEncoder {
public:
    bool start(const std::string& path, const OutputFormat& format, int width, int height, const FrameRate& rate,
               std::string* error);
    // One frame of the size given to start(). False and *error when ffmpeg stopped taking frames;
    // the message then says how it ended (it is reaped, never left behind).
    bool write(const Picture& frame, std::string* error, bool (*stop)() = nullptr);
    // Waits until ffmpeg has read every frame, ends its input, waits for it to finish the file
    // and checks how it ended. An ffmpeg that ends with frames still unread in the pipe "stopped
    // taking frames", as when write() notices its end: the report does not depend on which of the
    // broken pipe and the exit status comes first. False and *error on failure, or when stop()
    // (when given) says to give up.
    bool finish(std::string* error, bool (*stop)() = nullptr);

    host::ChildProcess& process() { return process_; }

private:
    // Reaps ffmpeg (killing it if it does not end within a few seconds) and describes its end.
    std::string describeEnd();

    host::ChildProcess process_;
    int width_ = 0, height_ = 0;
};

// The last line of a child's captured error output, with the "file:" prefix that we add to paths
// removed, or "" when there is none.
std::string ffmpegMessage(const host::ChildProcess& process);

// Runs ffprobe with `args` (the first is the program) about `path` and collects what it prints into
// *text. False and *error ("cannot read 'x.mp4': ...") when it cannot start or fails.
bool runProbe(const std::vector<std::string>& args, const std::string& path, std::string* text, std::string* error);

}  // namespace tools

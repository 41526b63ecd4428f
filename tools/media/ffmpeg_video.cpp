// POSIX only (runs ffmpeg and ffprobe as child processes): left out of builds for other systems.
#include "media/ffmpeg_video.h"
#include "common/read_file.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace tools {

namespace {

const char* const kFfmpeg = "ffmpeg";
const char* const kFfprobe = "ffprobe";

// Fixed notation with six decimals, so 1.5 becomes "1.500000" and a tiny value never appears with
// an exponent.
std::string formatSeconds(double seconds) {
    std::ostringstream out;
    out.precision(6);
    out << std::fixed << seconds;
    return out.str();
}

// Input options and the input itself; image sequences need the image2 demuxer named, since a
// "file:" path is not searched for a pattern otherwise.
void addInput(std::vector<std::string>& args, const std::string& path, const FrameRate& sequenceRate,
              const std::string& inputFormat) {
    // A device name goes to ffmpeg unchanged: the "file:" prefix would make it an ordinary file
    // path.
    if (!inputFormat.empty()) {
        args.insert(args.end(), {"-f", inputFormat, "-i", path});
        return;
    }
    if (isSequencePattern(path)) {
        args.insert(args.end(), {"-f", "image2", "-framerate", sequenceRate.text()});
    }
    args.insert(args.end(), {"-i", "file:" + path});
}

std::string notFound(const std::string& program) {
    return program + " is needed for video and image sequences but was not found on PATH (Debian package 'ffmpeg')";
}

}  // namespace

namespace {

// One line of ffmpeg's error output made readable: "[libx264 @ 0x55d0c0de] width not divisible
// by 2" becomes "libx264: width not divisible by 2", "file:clip.mp4: Invalid data" becomes
// "Invalid data" (the caller names the file itself), and the "file:" prefix we add to paths goes.
std::string cleanLine(std::string line) {
    // The search runs from the end, so a file name that itself contains ": " is removed whole;
    // only the text after the last ": " remains.
    if (line.rfind("file:", 0) == 0) {
        const std::size_t colon = line.rfind(": ");
        if (colon != std::string::npos) line = line.substr(colon + 2);
    }
    if (!line.empty() && line[0] == '[') {
        // In "[libx264 @ 0x55d0c0de] width", " @ " is found at 8, so the 7 characters from
        // position 1 give "libx264". Requiring at < close leaves alone a line whose " @ " comes
        // after the bracket. The component "NULL" names nothing useful and is dropped.
        const std::size_t at = line.find(" @ "), close = line.find("] ");
        if (at != std::string::npos && close != std::string::npos && at < close) {
            const std::string component = line.substr(1, at - 1);
            line = (component == "NULL" ? "" : component + ": ") + line.substr(close + 2);
        }
    }
    // Removes the five characters of "file:" but keeps the opening quote: 'file:a.png' becomes
    // 'a.png'. Each pass shortens the line, so searching again from the same position ends.
    for (std::size_t i = line.find("'file:"); i != std::string::npos; i = line.find("'file:", i)) line.erase(i + 1, 5);
    return line;
}

}  // namespace

std::string ffmpegMessage(const host::ChildProcess& process) {
    // The last two lines: ffmpeg often names the cause first and the failed step after it.
    std::vector<std::string> lines;
    // This reads what the child object has captured so far, so callers wait for the process first
    // to have its final lines.
    std::istringstream text(process.capturedError());
    std::string line;
    while (std::getline(text, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(cleanLine(line));
    }
    if (lines.empty()) return "";
    // A message that ffmpeg prints twice in a row is shown once.
    if (lines.size() == 1 || lines[lines.size() - 2] == lines.back()) return lines.back();
    return lines[lines.size() - 2] + "; " + lines.back();
}

// Output is appended to *text, so callers pass an empty string. It may hold partial output even
// when false is returned.
bool runProbe(const std::vector<std::string>& args, const std::string& path, std::string* text, std::string* error) {
    host::ChildProcess probe;
    host::ChildProcess::Wiring wiring;
    wiring.out = host::ChildProcess::Stream::Pipe;
    std::string startError;
    if (!probe.start(args, wiring, &startError)) {
        *error = startError.find("was not found") != std::string::npos ? notFound(kFfprobe) : startError;
        return false;
    }
    char buffer[4096];
    // The output is drained to its end before wait(): a child blocked on a full pipe would never
    // exit.
    long n;
    while ((n = probe.readFull(buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<std::size_t>(n));
    probe.closeStdout();
    const host::ExitStatus status = probe.wait();
    if (!status.success()) {
        const std::string message = ffmpegMessage(probe);
        *error =
            "cannot read '" + path + "': " + (message.empty() ? "ffprobe ended with " + status.describe() : message);
        return false;
    }
    return true;
}

bool probeVideo(const std::string& path, const FrameRate& sequenceRate, VideoInfo* info, std::string* error,
                const std::string& inputFormat) {
    // The chosen writer prints plain key=value lines without section markers, which is what the
    // parsing loop below expects.
    std::vector<std::string> args = {
        kFfprobe,
        "-v",
        "error",
        "-select_streams",
        "v:0",
        "-show_entries",
        "stream=width,height,avg_frame_rate,r_frame_rate,nb_frames,duration:format=duration",
        "-of",
        "default=noprint_wrappers=1"};
    if (!inputFormat.empty()) {
        // A device skips the input file check, which is there to turn devices away, and its path
        // gets no prefix.
        args.insert(args.end(), {"-f", inputFormat, path});
    } else {
        std::string why;
        // A FIFO or device given as a file would leave ffprobe (and this tool) waiting on it.
        if (!isSequencePattern(path) && !checkInputFile(path, &why)) {
            *error = "cannot read '" + path + "': " + why;
            return false;
        }
        if (isSequencePattern(path)) args.insert(args.end(), {"-f", "image2", "-framerate", sequenceRate.text()});
        args.push_back("file:" + path);
    }
    std::string text;
    if (!runProbe(args, path, &text, error)) return false;

    // Filled locally and copied to *info only at the end, so a failure leaves the caller's value
    // as it was.
    VideoInfo result;
    FrameRate average, base;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The whole value must be a finite number. ffprobe writes "N/A" for what it does not know,
        // which fails here and leaves the default: an unknown stream duration keeps seconds at -1,
        // so the file's duration can still fill it.
        const bool isNumber = end != value.c_str() && *end == '\0' && std::isfinite(number);
        if (key == "width" && isNumber)
            result.width = static_cast<int>(number);
        else if (key == "height" && isNumber)
            result.height = static_cast<int>(number);
        else if (key == "avg_frame_rate")
            parseFrameRate(value, &average);
        else if (key == "r_frame_rate")
            parseFrameRate(value, &base);
        else if (key == "nb_frames" && isNumber)
            result.frames = static_cast<long>(number);
        else if (key == "duration" && isNumber && result.seconds < 0)
            result.seconds = number;  // the stream's, else the file's
    }
    // ffprobe can succeed on a file with only audio; no width or height is printed then, and both
    // are still 0.
    if (result.width <= 0 || result.height <= 0) {
        *error = "cannot read '" + path + "': it holds no video";
        return false;
    }
    // An average that did not parse to a valid rate falls back to the base rate. Neither is
    // guaranteed, so the rate can still be invalid while the call returns true.
    result.rate = average.valid() ? average : base;
    *info = result;
    return true;
}

std::vector<std::string> decoderCommand(const DecodeRequest& request) {
    std::vector<std::string> args = {kFfmpeg, "-nostdin", "-hide_banner", "-loglevel", "error"};
    // ffmpeg applies an option to the next file named after it, so this one has to stand before
    // the input that addInput() adds.
    if (request.loop) args.insert(args.end(), {"-stream_loop", "-1"});  // ffmpeg loops without a restart gap
    addInput(args, request.path, request.sequenceRate, request.inputFormat);
    // Options from here on follow the input and so belong to the output. Only the first video
    // stream is taken, the same one probeVideo() describes.
    args.insert(args.end(), {"-map", "0:v:0", "-an", "-sn", "-dn"});
    if (request.maxSeconds >= 0) args.insert(args.end(), {"-t", formatSeconds(request.maxSeconds)});
    args.insert(args.end(), {"-vf", "fps=" + request.rate.text()});
    // Counts frames after the fps filter. At rate 30 with maxSeconds 2 and maxFrames 10, the
    // output stops at 10 frames rather than about 60.
    if (request.maxFrames >= 0) args.insert(args.end(), {"-frames:v", std::to_string(request.maxFrames)});
    // Raw RGBA has no header or row padding, so each frame is exactly width * height * 4 bytes;
    // read() finds the frame boundaries by that size alone.
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    return args;
}

// The size is not passed to ffmpeg, which does not scale here. It has to be the input's real size,
// as from probeVideo(), or read() would cut the stream at the wrong places.
bool VideoDecoder::start(const DecodeRequest& request, int width, int height, std::string* error) {
    path_ = request.path;
    width_ = width;
    height_ = height;
    host::ChildProcess::Wiring wiring;
    wiring.out = host::ChildProcess::Stream::Pipe;
    std::string startError;
    if (!process_.start(decoderCommand(request), wiring, &startError)) {
        *error = startError.find("was not found") != std::string::npos ? notFound(kFfmpeg) : startError;
        return false;
    }
    return true;
}

VideoDecoder::Result VideoDecoder::read(Picture* frame, std::string* error, bool (*stop)()) {
    frame->width = width_;
    frame->height = height_;
    // The cast comes first so that the product is computed in size_t rather than int. A 1920 x
    // 1080 frame takes 8294400 bytes.
    frame->rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    const long n = process_.readFull(frame->rgba.data(), frame->rgba.size(), stop);
    if (n == static_cast<long>(frame->rgba.size())) return Result::Frame;
    // Ending exactly between two frames is a normal end as far as the pipe shows; whether ffmpeg
    // succeeded is known only after finish(). A count between zero and a full frame is an error.
    if (n == 0) return Result::End;
    *error = n < 0 ? "cannot read the decoded frames of '" + path_ + "'"
                   : "the decoded frames of '" + path_ + "' ended inside a frame";
    return Result::Error;
}

bool VideoDecoder::finish(std::string* error) {
    // Closed before waiting, so that an ffmpeg still writing gets a broken pipe instead of
    // blocking on a full one and keeping wait() from returning.
    process_.closeStdout();
    const host::ExitStatus status = process_.wait();
    if (status.success()) return true;
    const std::string message = ffmpegMessage(process_);
    *error =
        "ffmpeg could not decode '" + path_ + "' (" + status.describe() + ")" + (message.empty() ? "" : ": " + message);
    return false;
}

OutputFormat outputFormatFor(const std::string& path) {
    OutputFormat format;
    const std::string ext = extensionOf(path);
    format.sequence = isSequencePattern(path);
    // Sequences are settled first, because their extension names a picture format and not a
    // container. One that is neither PNG nor JPEG keeps empty codec arguments, which leaves the
    // choice to ffmpeg.
    if (format.sequence) {
        format.keepsAlpha = ext == "png";
        if (ext == "png")
            format.codecArguments = {"-c:v", "png", "-pix_fmt", "rgba"};
        else if (ext == "jpg" || ext == "jpeg")
            format.codecArguments = {"-q:v", "2"};
        return format;
    }
    if (ext == "mp4" || ext == "m4v" || ext == "mov" || ext == "mkv") {
        // yuv420p stores colour at half the width and height, and libx264 refuses odd sizes for
        // it. This only sets the flag; the caller has to supply frames of an even size.
        format.evenSize = true;
        format.codecArguments = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"};
        // faststart moves the index to the front of the file so that playback can begin before all
        // of it is loaded. It is an option of the MP4 and MOV writers, so Matroska goes without
        // it.
        if (ext != "mkv") format.codecArguments.insert(format.codecArguments.end(), {"-movflags", "+faststart"});
    } else if (ext == "webm") {
        // For libvpx-vp9, a bit rate of 0 together with -crf selects constant quality; without it
        // the bit rate would limit the quality.
        format.codecArguments = {"-c:v",      "libvpx-vp9", "-crf",      "32", "-b:v",     "0",
                                 "-deadline", "realtime",   "-cpu-used", "8",  "-pix_fmt", "yuv420p"};
    }
    // Anything else: ffmpeg's own choice for the extension.
    return format;
}

std::vector<std::string> encoderCommand(const std::string& path, const OutputFormat& format, int width, int height,
                                        const FrameRate& rate) {
    // Raw video carries no description of itself, so pixel format, size and rate must be given
    // before the input, and must match the bytes that write() sends.
    std::vector<std::string> args = {kFfmpeg,
                                     "-nostdin",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgba",
                                     "-s",
                                     std::to_string(width) + "x" + std::to_string(height),
                                     "-framerate",
                                     rate.text(),
                                     "-i",
                                     "pipe:0",
                                     "-an"};
    args.insert(args.end(), format.codecArguments.begin(), format.codecArguments.end());
    if (format.sequence) args.insert(args.end(), {"-f", "image2"});
    // With -y an existing file is replaced without a question, which could not be answered anyway:
    // standard input carries the frames.
    args.insert(args.end(), {"-y", "file:" + path});
    return args;
}

bool VideoEncoder::start(const std::string& path, const OutputFormat& format, int width, int height,
                         const FrameRate& rate, std::string* error) {
    // Remembered so that write() can check each frame against the size ffmpeg was told.
    width_ = width;
    height_ = height;
    host::ChildProcess::Wiring wiring;
    wiring.in = host::ChildProcess::Stream::Pipe;
    std::string startError;
    if (!process_.start(encoderCommand(path, format, width, height, rate), wiring, &startError)) {
        *error = startError.find("was not found") != std::string::npos ? notFound(kFfmpeg) : startError;
        return false;
    }
    return true;
}

std::string VideoEncoder::describeEnd() {
    // Ending the input lets an ffmpeg that is still waiting for frames finish by itself. The loop
    // below gives it up to 250 * 20 ms, or 5 seconds.
    process_.closeStdin();
    // It stopped reading, so it is ending; give it a moment, then make sure.
    for (int i = 0; i < 250 && !process_.poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // After the kill, wait() cannot hang on a stuck encoder.
    if (!process_.poll()) process_.signal(SIGKILL);
    const host::ExitStatus status = process_.wait();
    const std::string message = ffmpegMessage(process_);
    return "(" + status.describe() + ")" + (message.empty() ? "" : ": " + message);
}

bool VideoEncoder::write(const Picture& frame, std::string* error, bool (*stop)()) {
    // ffmpeg splits the stream by byte count, so a single frame of another size would shift every
    // frame after it.
    if (frame.width != width_ || frame.height != height_) {
        *error = "a frame of the wrong size for the encoder";
        return false;
    }
    std::string reason;
    if (process_.writeAll(frame.rgba.data(), frame.rgba.size(), &reason, stop)) return true;
    *error = "ffmpeg stopped taking frames " + describeEnd();
    return false;
}

bool VideoEncoder::finish(std::string* error, bool (*stop)()) {
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
    // Frames still in the pipe when ffmpeg ends were never taken, however the end shows up.
    while (process_.unreadInput() > 0 && !process_.hasEnded() && !(stop && stop())) pause();
    // Giving up returns false without setting *error, so a caller that passes stop has to tell
    // this case from a failure itself.
    if (stop && stop()) return false;
    // The loop also ends when ffmpeg exits early. Bytes left in the pipe show that it did, even if
    // its exit status reports success.
    if (process_.unreadInput() > 0) {
        *error = "ffmpeg stopped taking frames " + describeEnd();
        return false;
    }
    // The encoder completes the file only once it sees the end of its input, so waiting for its
    // exit without closing this would never finish.
    process_.closeStdin();
    while (!process_.hasEnded() && !(stop && stop())) pause();
    if (stop && stop()) return false;
    // ffmpeg has already ended here, so this collects its status without a long wait that stop
    // could not interrupt.
    const host::ExitStatus status = process_.wait();
    if (status.success()) return true;
    const std::string message = ffmpegMessage(process_);
    *error = "ffmpeg failed to finish the file (" + status.describe() + ")" + (message.empty() ? "" : ": " + message);
    return false;
}

}  // namespace tools

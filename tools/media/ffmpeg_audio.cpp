/*
 * Answers requests for the samples ending at a moment by pulling ffmpeg's decoded output through a
 * pipe only as far as needed. start() resets the buffer and, for a file, first asks ffprobe
 * whether there is a track to decode. window() then calls readUntil() to extend samples_, copies
 * the overlap and drops the front, so samples_ holds a sliding stretch of the track beginning at
 * sample number first_. start() has to come before window(), and the moments asked for should move
 * forward.
 */
#include "media/ffmpeg_audio.h"
#include "common/read_file.h"

#include <algorithm>
#include <cmath>

#include "media/ffmpeg_video.h"

namespace tools {

namespace {

std::string notFound(const char* program) {
    return std::string(program) + " is needed for audio but was not found on PATH (Debian package 'ffmpeg')";
}

}  // namespace

bool probeAudio(const std::string& path, bool* hasAudio, std::string* error) {
    std::string why;
    if (!checkInputFile(path, &why)) {  // a FIFO or device would leave ffprobe waiting on it
        *error = "cannot read '" + path + "': " + why;
        return false;
    }
    // ffprobe prints the index of the first audio stream, such as "1", or nothing when there is
    // none, so any digit in the output means a track exists.
    const std::vector<std::string> args = {"ffprobe",       "-v",           "error", "-select_streams", "a:0",
                                           "-show_entries", "stream=index", "-of",   "csv=p=0",         "file:" + path};
    std::string text;
    if (!runProbe(args, path, &text, error)) return false;
    *hasAudio = text.find_first_of("0123456789") != std::string::npos;
    return true;
}

std::vector<std::string> audioDecoderCommand(const std::string& path, const std::string& inputFormat) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    if (inputFormat.empty())
        args.insert(args.end(), {"-i", "file:" + path});
    else
        args.insert(args.end(), {"-f", inputFormat, "-i", path});
    // The samples are raw 32-bit little-endian floats without a header, which readUntil() reads
    // straight into a float array; changing the format here means changing it there.
    args.insert(args.end(), {"-map", "0:a:0", "-vn", "-sn", "-dn", "-ac", "1", "-ar", std::to_string(kAudioRate), "-f",
                             "f32le", "-c:a", "pcm_f32le", "pipe:1"});
    return args;
}

bool AudioReader::start(const std::string& path, std::string* error, const std::string& inputFormat) {
    path_ = path;
    samples_.clear();
    first_ = 0;
    ended_ = false;
    silent_ = false;
    if (inputFormat.empty()) {
        bool hasAudio = false;
        if (!probeAudio(path, &hasAudio, error)) return false;
        silent_ = !hasAudio;
        // No ffmpeg runs for a silent file: window() checks silent_ before it touches the process.
        if (silent_) return true;
    }
    host::ChildProcess::Wiring wiring;
    wiring.out = host::ChildProcess::Stream::Pipe;
    std::string startError;
    if (!process_.start(audioDecoderCommand(path, inputFormat), wiring, &startError)) {
        *error = startError.find("was not found") != std::string::npos ? notFound("ffmpeg") : startError;
        return false;
    }
    if (inputFormat.empty()) return true;
    // A device that cannot be opened makes ffmpeg end before its first sample: say why now.
    std::string why;
    // Asking for one sample still waits for a whole chunk of 1024, about 21 ms at 48000 Hz. The
    // second test catches an ffmpeg that ends successfully but delivers nothing.
    if (!readUntil(1, &why) || (ended_ && samples_.empty())) {
        *error = why.empty() ? "cannot open the audio device '" + path + "'" : why;
        return false;
    }
    return true;
}

bool AudioReader::readUntil(int64_t end, std::string* error) {
    float chunk[1024];
    while (!ended_ && first_ + static_cast<int64_t>(samples_.size()) < end) {
        const long n = process_.readFull(chunk, sizeof chunk);
        if (n > 0) samples_.insert(samples_.end(), chunk, chunk + n / static_cast<long>(sizeof(float)));
        // A full chunk means more may follow. A short or negative count is the end of the stream
        // or a read failure, and the exit status decides which it was.
        if (n == static_cast<long>(sizeof chunk)) continue;
        // Set before the status is checked, so a failure is reported once; later calls no longer
        // touch the ended process and use the samples already held.
        ended_ = true;
        process_.closeStdout();
        const host::ExitStatus status = process_.wait();
        if (n < 0 || !status.success()) {
            const std::string message = ffmpegMessage(process_);
            *error = "ffmpeg could not decode the audio of '" + path_ + "' (" + status.describe() + ")" +
                     (message.empty() ? "" : ": " + message);
            return false;
        }
    }
    return true;
}

bool AudioReader::window(double seconds, int count, float* out, std::string* error) {
    std::fill(out, out + count, 0.0f);
    if (silent_ || !std::isfinite(seconds)) return true;
    const int64_t end = static_cast<int64_t>(std::llround(seconds * kAudioRate));
    // begin may be negative near the start of the track. With seconds = 0.01 and count = 1024, end
    // is 480 and begin is -544, so out[0] to out[543] stay zero and sample 0 lands in out[544].
    const int64_t begin = end - count;
    if (!readUntil(end, error)) return false;
    const int64_t have = first_ + static_cast<int64_t>(samples_.size());
    for (int64_t i = std::max(begin, first_); i < std::min(end, have); ++i) out[i - begin] = samples_[i - first_];
    // Keep what a later moment may still need: the samples from this window's start on.
    if (begin > first_) {
        // After the track's end, begin can lie beyond the last sample held; the limit then empties
        // the buffer and leaves first_ at the number of samples decoded.
        const int64_t drop = std::min<int64_t>(begin - first_, static_cast<int64_t>(samples_.size()));
        samples_.erase(samples_.begin(), samples_.begin() + drop);
        first_ += drop;
    }
    return true;
}

}  // namespace tools

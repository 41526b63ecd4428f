// POSIX only (ffmpeg child processes, signals, terminal): left out of builds for other systems.
#include "video_render.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <thread>

#include "clip_renderer.h"
#include "command_line.h"
#include "ffmpeg_video.h"
#include "interrupt_watcher.h"
#include "picture.h"
#include "preset.h"
#include "progress_bar.h"

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;

// The size of the generated test picture, used when neither an input nor that dimension was given.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;
const FrameRate kDefaultRate{25, 1};

int failure(const std::string& message) { return tools::failure("render", message); }
int usageError(const std::string& message) { return tools::usageError("render", message); }

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Writes to a child that has exited must fail with EPIPE rather than kill us, so that the
// child's end can be reported and the partial output removed. Restores the old disposition.
class IgnoreSigpipe {
public:
    // The disposition belongs to the whole process, so it changes for every thread as long as this
    // object lives.
    IgnoreSigpipe() { previous_ = std::signal(SIGPIPE, SIG_IGN); }
    ~IgnoreSigpipe() { std::signal(SIGPIPE, previous_); }

private:
    void (*previous_)(int) = SIG_DFL;
};

// A child registered with the watcher while it may still need killing on a signal.
class WatchedChild {
public:
    // The child must already be running, since its process id is read here. Only references are
    // kept, so the watcher and the child have to outlive this object.
    WatchedChild(InterruptWatcher& watcher, ChildProcess& child) : watcher_(watcher), child_(child) {
        watcher_.watch(child_.pid());
    }
    // Forgotten first, then killed and reaped, so the watcher never holds a reaped process id.
    ~WatchedChild() { stop(); }
    // The flag makes repeated calls harmless to the watcher: the id is withdrawn once, even when
    // stop() and the destructor follow.
    void forget() {
        if (watched_) watcher_.forget(child_.pid());
        watched_ = false;
    }
    // Called by hand and again by the destructor, also for a child that finish() has already dealt
    // with, so ChildProcess::kill() has to accept that.
    void stop() {
        forget();
        child_.kill();
    }

private:
    InterruptWatcher& watcher_;
    ChildProcess& child_;
    bool watched_ = true;
};

// The output under a temporary name beside it until commit(); removed unless committed.
class PartialOutput {
public:
    explicit PartialOutput(const std::string& path, bool sequence) : path_(path), sequence_(sequence) {}
    ~PartialOutput() {
        if (!committed_) discard();
    }
    // Two copies would both remove the same temporary file, one of them perhaps while the other
    // still writes to it.
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    // Creates the temporary file (or folder), which also proves the place is writable.
    bool prepare(std::string* error) {
        const std::size_t slash = path_.find_last_of('/');
        // The folder of "out/a.mp4" is "out", of "a.mp4" it is "."; for "/a.mp4" the slash itself
        // is kept, as an empty folder name would not mean the root.
        dir_ = slash == std::string::npos ? "." : path_.substr(0, slash == 0 ? 1 : slash);
        const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
        const std::string tag = ".partial-" + std::to_string(getpid());
        if (sequence_) {
            // An image sequence is written into a hidden folder beside its destination:
            // "out/f_%04d.png" in process 42 goes to "out/.glintary.partial-42/f_%04d.png".
            // Staying under the same folder lets commit() move the files by renaming.
            temporary_ = dir_ + "/.glintary" + tag;
            if (mkdir(temporary_.c_str(), 0777) != 0) {
                *error = "cannot write '" + path_ + "': " + std::strerror(errno);
                // An empty temporary_ tells discard() that nothing was created, so a folder that
                // was already there is left alone.
                temporary_.clear();
                return false;
            }
            target_ = temporary_ + "/" + name;
            return true;
        }
        const std::string ext = extensionOf(name);
        const std::string stem = ext.empty() ? path_ : path_.substr(0, path_.size() - ext.size() - 1);
        // The tag goes before the extension, so "out/clip.mp4" in process 42 becomes
        // "out/clip.partial-42.mp4". Only the length of ext is used here; the ending itself is cut
        // from path_ and keeps its spelling.
        temporary_ = stem + tag + (ext.empty() ? "" : path_.substr(path_.size() - ext.size() - 1));
        // O_EXCL refuses a name that already exists instead of overwriting it. The empty file
        // stays behind after close(), so the encoder finds one at target().
        const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            *error = "cannot write '" + path_ + "': " + std::strerror(errno);
            temporary_.clear();
            return false;
        }
        close(fd);
        target_ = temporary_;
        return true;
    }

    // Where ffmpeg writes.
    const std::string& target() const { return target_; }

    // Renaming replaces an existing output in one step. Call it only after the encoder has
    // finished the file; until it succeeds, the destructor still removes what is left under the
    // temporary name.
    bool commit(std::string* error) {
        if (!sequence_) {
            if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
                *error = "cannot write '" + path_ + "': " + std::strerror(errno);
                return false;
            }
            committed_ = true;
            return true;
        }
        // The files of a sequence move one at a time. If one fails, those before it stay in the
        // destination and the rest go with the temporary folder.
        for (const std::string& file : files()) {
            if (std::rename((temporary_ + "/" + file).c_str(), (dir_ + "/" + file).c_str()) != 0) {
                *error = "cannot write '" + dir_ + "/" + file + "': " + std::strerror(errno);
                return false;
            }
        }
        // rmdir removes only an empty folder, which it is once the loop has moved each file out.
        rmdir(temporary_.c_str());
        committed_ = true;
        return true;
    }

    // Clearing temporary_ at the end makes a second call do nothing, so renderVideo can discard
    // early and the destructor can follow.
    void discard() {
        if (temporary_.empty()) return;
        if (sequence_) {
            for (const std::string& file : files()) unlink((temporary_ + "/" + file).c_str());
            rmdir(temporary_.c_str());
        } else {
            unlink(temporary_.c_str());
        }
        temporary_.clear();
    }

private:
    // Collects the names before the callers rename or unlink anything, so the folder does not
    // change while it is being read. A folder that cannot be opened gives an empty list.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(temporary_.c_str())) {
            while (const dirent* entry = readdir(d))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string path_, dir_, temporary_, target_;
    bool sequence_;
    bool committed_ = false;
};

// Sleeps until `due`, in short slices so an interrupt is noticed promptly.
void sleepUntil(Clock::time_point due) {
    // Also returns early on an interrupt, without saying so; the caller has to ask the watcher
    // itself.
    while (!InterruptWatcher::interrupted()) {
        const Clock::time_point now = Clock::now();
        if (now >= due) return;
        // A wait of 120 ms is slept as 50, 50 and 20.
        std::this_thread::sleep_for(std::min<Clock::duration>(due - now, std::chrono::milliseconds(50)));
    }
}

// "9.6", "25", "1000": two decimals at most, without trailing zeros.
std::string rateText(double fps) {
    char buf[32];
    // The text has a decimal point in the usual C locale, and the stripping of zeros stops there:
    // "1000.00" becomes "1000." and then "1000", with its own zeros intact.
    std::snprintf(buf, sizeof buf, "%.2f", fps);
    std::string text = buf;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// Checks the request first, then opens the plugin, the temporary output and the child processes,
// runs the frame loop, ends the children and only then moves the output into place. Failures
// inside the loop set ok and error and fall through to the shared clean-up. Returns 0, the code of
// the reported error, or 128 plus the signal number.
int renderVideo(const RenderRequest& r, const VideoRenderOptions& options) {
    // No input means the generated test picture, which is treated like a still from a file.
    const MediaKind inKind = r.input.empty() ? MediaKind::Picture : mediaKind(r.input);
    const bool motionInput = inKind != MediaKind::Picture;
    if (mediaKind(r.output) == MediaKind::Picture)
        return usageError("'" + r.output + "' holds one picture; for more frames write a video (OUT.mp4) or an image "
                          "sequence (frame_%04d.png)");
    // Negative values stand for options that were not given.
    if (!motionInput && r.frames < 0 && r.seconds < 0)
        return usageError("a clip from a still picture needs its length: --frames N or --duration SECONDS");

    // Declared before the decoder and encoder, so the old disposition comes back only after both
    // have been destroyed.
    IgnoreSigpipe sigpipe;
    InterruptWatcher watcher;  // before the GL context exists, so the driver's threads never take the signals
    std::string error;

    // The input and what follows from it: sizes, rate and the expected number of frames.
    VideoInfo info;
    Picture still;
    FrameRate rate = r.rate;
    if (motionInput) {
        if (!probeVideo(r.input, r.rate.valid() ? r.rate : kDefaultRate, &info, &error)) return failure(error);
        // The requested rate wins, then the input's own, then 25.
        if (!rate.valid()) rate = info.rate.valid() ? info.rate : kDefaultRate;
    } else {
        if (!r.input.empty()) {
            if (!loadPicture(r.input, &still, &error)) return failure(error);
        } else {
            still = makeTestPicture(r.width ? r.width : kDefaultWidth, r.height ? r.height : kDefaultHeight);
        }
        if (!rate.valid()) rate = kDefaultRate;
        info.width = still.width;
        info.height = still.height;
    }
    // The output size may differ from the input's: info keeps the input size for decoding and
    // uploading, while width and height are those of the encoded frames.
    const int width = r.width ? r.width : info.width;
    const int height = r.height ? r.height : info.height;
    const OutputFormat format = outputFormatFor(r.output);
    if (format.evenSize && (width % 2 != 0 || height % 2 != 0))
        return usageError("'" + r.output + "' is H.264 video, which needs an even width and height; the frames are " +
                          std::to_string(width) + "x" + std::to_string(height) + " (use --size)");

    long limit = -1;  // frames asked for
    if (r.frames >= 0) limit = r.frames;
    // A duration replaces a frame count when both are given. At 25 fps, 2.5 seconds is 62.5 and
    // rounds to 63 frames; 0.001 seconds would round to 0 and is raised to 1.
    if (r.seconds >= 0) limit = std::max(1L, std::lround(r.seconds * rate.value()));
    long expected = limit;  // for the progress bar only: a container's own figures are not exact
    if (motionInput && info.seconds >= 0) {
        const long fromInput = std::lround(info.seconds * rate.value());
        // A 10 second input at 25 fps gives 250, or 100 when a limit of 100 was set. Without a
        // limit or a known length it stays -1.
        expected = limit < 0 ? fromInput : std::min(limit, fromInput);
    }

    PluginSetup setup;
    // Once this succeeds, each return below has to call closePlugin first.
    if (const std::optional<int> code = setUpPlugin("render", r.plugin, r.preset, r.sets, &setup)) return *code;

    // Declared before the children and their watch handles, so on an early return those are
    // destroyed first and the temporary output is removed after its writer has been stopped.
    PartialOutput output(r.output, format.sequence);
    if (!output.prepare(&error)) {
        closePlugin("render", &setup);
        return failure(error);
    }
    VideoDecoder decoder;
    VideoEncoder encoder;
    std::unique_ptr<WatchedChild> watchedDecoder, watchedEncoder;
    if (motionInput) {
        DecodeRequest request{r.input, r.rate.valid() ? r.rate : kDefaultRate, rate, limit, r.seconds, {}, false};
        if (!decoder.start(request, info.width, info.height, &error)) {
            closePlugin("render", &setup);
            return failure(error);
        }
        watchedDecoder = std::make_unique<WatchedChild>(watcher, decoder.process());
    }
    if (!encoder.start(output.target(), format, width, height, rate, &error)) {
        // The decoder is already running here, so it is stopped before the plugin closes.
        watchedDecoder.reset();
        closePlugin("render", &setup);
        return failure(error);
    }
    watchedEncoder = std::make_unique<WatchedChild>(watcher, encoder.process());

    ClipRenderer clip(*setup.session);
    // A failure does not return: the loop is skipped and the clean-up below handles it like a
    // failed frame.
    bool ok = clip.begin(info.width, info.height, width, height, setup.assignments, &error);
    if (!ok) error = "the plugin: " + error;

    // The frame loop: decode, upload, wait for the frame's moment, process, read back, encode.
    VideoRenderStats stats;
    const Clock::duration interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate.value()));
    const OutputAlpha alpha = format.keepsAlpha ? OutputAlpha::Straight : OutputAlpha::OverBlack;
    const Clock::time_point loopStart = Clock::now();
    Clock::time_point secondProcess, lastProcess;  // the first frame builds the programs, so it is left out
    bool decoderEnded = !motionInput;
    ProgressBar progress(expected, !r.quiet);
    Picture frame;
    long done = 0;
    // Ends at the limit, at the end of the input, on an error or on an interrupt. An interrupt can
    // leave ok true, so the code below asks about both.
    while (ok && (limit < 0 || done < limit) && !InterruptWatcher::interrupted()) {
        const Clock::time_point t0 = Clock::now();
        if (motionInput) {
            // The interrupt test goes along so that a wait for the decoder can be given up.
            const VideoDecoder::Result got = decoder.read(&frame, &error, &InterruptWatcher::interrupted);
            if (got == VideoDecoder::Result::End) {
                decoderEnded = true;
                break;
            }
            if (got == VideoDecoder::Result::Error) {
                ok = false;
                break;
            }
        }
        const Clock::time_point t1 = Clock::now();
        ok = clip.upload(motionInput ? frame : still, &error);
        if (!ok) break;
        const Clock::time_point uploaded = Clock::now();
        // Paced from the actual start of the previous frame, not from a fixed timetable, so a late
        // frame delays those after it instead of causing a burst. At 25 fps, a frame processed at
        // 100 ms puts the next at 140 ms or later. The upload is done before the wait, which
        // leaves only the plugin's call to start on time.
        if (options.pace && done > 0) sleepUntil(lastProcess + interval);
        const Clock::time_point t2 = Clock::now();
        lastProcess = t2;
        if (done == 1) secondProcess = t2;
        ok = clip.process(&error);
        if (!ok) break;
        const Picture out = clip.read(alpha);
        const Clock::time_point t3 = Clock::now();
        ok = encoder.write(out, &error, &InterruptWatcher::interrupted);
        if (!ok) error = "cannot write '" + r.output + "': " + error;
        const Clock::time_point t4 = Clock::now();
        stats.decodeSeconds += seconds(t1 - t0);
        stats.pluginSeconds += seconds(uploaded - t1) + seconds(t3 - t2);  // the pacing sleep is nobody's time
        stats.encodeSeconds += seconds(t4 - t3);
        if (!ok) break;
        // Counted only after the encoder has taken the frame, so the total leaves out one that
        // failed halfway.
        ++done;
        progress.update(done);
    }
    // The values have to be read before clip.end(), although the preset is not saved until the
    // video is in place.
    const std::vector<Assignment> used = ok && !r.savePreset.empty() ? clip.values(setup.table) : std::vector<Assignment>();
    clip.end();
    progress.finish();

    // How the children end: the decoder ran to its end or is no longer needed; the encoder gets
    // the end of its input and finishes the file, unless something went wrong.
    if (ok && !InterruptWatcher::interrupted() && motionInput) {
        // Only a decoder that ran out of frames is asked how it ended. One cut off by the limit
        // may still be producing, so it is simply stopped and its exit is no error.
        if (decoderEnded) {
            watchedDecoder->forget();
            ok = decoder.finish(&error);
        }
        watchedDecoder->stop();
        // A decoder can end without an error and still deliver nothing; that would leave a video
        // without frames.
        if (ok && done == 0) {
            ok = false;
            error = "'" + r.input + "' has no video frames" + std::string(limit < 0 && r.seconds < 0 ? "" : " in the part asked for");
        }
    }
    const Clock::time_point finishStart = Clock::now();
    if (ok && !InterruptWatcher::interrupted()) {
        // The encoder stays watched until it is reaped, so Ctrl-C while it finishes still ends it.
        ok = encoder.finish(&error, &InterruptWatcher::interrupted);
        // After an interrupt the encoder stays registered, and the reset below withdraws and stops
        // it.
        if (!InterruptWatcher::interrupted()) {
            watchedEncoder->forget();
            if (!ok) error = "cannot write '" + r.output + "': " + error;
        }
    }
    stats.encodeSeconds += seconds(Clock::now() - finishStart);
    stats.totalSeconds = seconds(Clock::now() - loopStart);
    stats.frames = done;
    // Both children are stopped before the output is discarded or committed, so neither can write
    // to it afterwards.
    watchedDecoder.reset();
    watchedEncoder.reset();

    // Tested before ok, because an interrupt can also make a read or write fail and should not be
    // reported as that failure. SIGINT, number 2, gives exit status 130.
    if (const int sig = InterruptWatcher::received()) {
        output.discard();
        closePlugin("render", &setup);
        std::cerr << "glintary render: interrupted; '" << r.output << "' was not written\n";
        return 128 + sig;
    }
    // The search resumes after the inserted name, so an output path that happens to contain the
    // temporary one cannot be replaced over and over.
    if (!ok) {
        // ffmpeg knows the output only by its temporary name; the user knows the real one.
        for (std::size_t at = error.find(output.target()); !output.target().empty() && at != std::string::npos;
             at = error.find(output.target(), at + r.output.size()))
            error.replace(at, output.target().size(), r.output);
        output.discard();
        closePlugin("render", &setup);
        return failure(error);
    }
    // When this fails, the destructor of output removes what was not moved.
    if (!output.commit(&error)) {
        closePlugin("render", &setup);
        return failure(error);
    }
    closePlugin("render", &setup);
    // The preset comes last: if saving it fails the command reports an error, but the finished
    // video stays.
    if (!r.savePreset.empty() && !savePreset(r.savePreset, setup.table, used, &error)) return failure(error);
    if (options.stats) *options.stats = stats;

    if (options.pace && done >= 3) {
        // From the second frame's processing to the last there are done - 2 intervals, so three
        // frames are the least that give a rate. With 102 frames and 5 seconds between those two,
        // that is 20 fps; against 25 it lies below the 22.5 threshold and the note says 1.25 times
        // faster.
        const double achieved = (done - 2) / seconds(lastProcess - secondProcess);
        if (achieved < 0.9 * rate.value())
            std::cerr << "glintary render: note: rendering ran at " << rateText(achieved) << " fps, slower than the "
                      << rateText(rate.value()) << " fps of the output, so the effect's animation in it runs "
                      << rateText(rate.value() / achieved) << " times faster than live\n";
    }
    return 0;
}

}  // namespace tools

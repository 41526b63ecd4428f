// POSIX only (ffmpeg child processes, signals, terminal): left out of builds for other systems.
#include "render/video_render.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "common/command_line.h"
#include "common/interrupt_watcher.h"
#include "common/progress_bar.h"
#include "media/ffmpeg_video.h"
#include "media/picture.h"
#include "presets/preset.h"
#include "render/clip_renderer.h"
#include "render/video_plan.h"

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;

int failure(const std::string& message) { return tools::failure("render", message); }
int usageError(const std::string& message) { return tools::usageError("render", message); }

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Writes to a child that has exited must fail with EPIPE rather than kill us, so that the
// child's end can be reported and the partial output removed. Restores the old disposition.
class IgnoreSigpipe {
public:
    IgnoreSigpipe() { previous_ = std::signal(SIGPIPE, SIG_IGN); }
    ~IgnoreSigpipe() { std::signal(SIGPIPE, previous_); }

private:
    void (*previous_)(int) = SIG_DFL;
};

// A child registered with the watcher while it may still need killing on a signal.
class WatchedChild {
public:
    WatchedChild(InterruptWatcher& watcher, host::ChildProcess& child) : watcher_(watcher), child_(child) {
        watcher_.watch(child_.pid());
    }
    // Forgotten first, then killed and reaped, so the watcher never holds a reaped process id.
    ~WatchedChild() { stop(); }
    void forget() {
        if (watched_) watcher_.forget(child_.pid());
        watched_ = false;
    }
    void stop() {
        forget();
        child_.kill();
    }

private:
    InterruptWatcher& watcher_;
    host::ChildProcess& child_;
    bool watched_ = true;
};

// The output under a temporary name beside it until commit(); removed unless committed.
class PartialOutput {
public:
    explicit PartialOutput(const std::string& path, bool sequence) : path_(path), sequence_(sequence) {}
    ~PartialOutput() {
        if (!committed_) discard();
    }
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    // Creates the temporary file (or folder), which also proves the place is writable.
    bool prepare(std::string* error) {
        const std::size_t slash = path_.find_last_of('/');
        dir_ = slash == std::string::npos ? "." : path_.substr(0, slash == 0 ? 1 : slash);
        const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
        const std::string tag = ".partial-" + std::to_string(getpid());
        if (sequence_) {
            temporary_ = dir_ + "/.glintary" + tag;
            if (mkdir(temporary_.c_str(), 0777) != 0) {
                *error = "cannot write '" + path_ + "': " + std::strerror(errno);
                temporary_.clear();
                return false;
            }
            target_ = temporary_ + "/" + name;
            return true;
        }
        const std::string ext = extensionOf(name);
        const std::string stem = ext.empty() ? path_ : path_.substr(0, path_.size() - ext.size() - 1);
        temporary_ = stem + tag + (ext.empty() ? "" : path_.substr(path_.size() - ext.size() - 1));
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

    bool commit(std::string* error) {
        if (!sequence_) {
            if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
                *error = "cannot write '" + path_ + "': " + std::strerror(errno);
                return false;
            }
            committed_ = true;
            return true;
        }
        for (const std::string& file : files()) {
            if (std::rename((temporary_ + "/" + file).c_str(), (dir_ + "/" + file).c_str()) != 0) {
                *error = "cannot write '" + dir_ + "/" + file + "': " + std::strerror(errno);
                return false;
            }
        }
        rmdir(temporary_.c_str());
        committed_ = true;
        return true;
    }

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
    while (!InterruptWatcher::interrupted()) {
        const Clock::time_point now = Clock::now();
        if (now >= due) return;
        std::this_thread::sleep_for(std::min<Clock::duration>(due - now, std::chrono::milliseconds(50)));
    }
}

// What the frame loop works with: the plan, the opened input and the running children.
struct ClipRun {
    const RenderRequest& request;
    const ClipPlan& plan;
    bool motionInput;
    const Picture& still;  // the input when it is not moving
    VideoDecoder& decoder;
    VideoEncoder& encoder;
    ClipRenderer& clip;
    bool pace;
};

// How the frame loop ended.
struct LoopResult {
    bool ok = true;
    bool decoderEnded = false;  // the decoder reported the end of its input
    long done = 0;              // frames written
    std::string error;
    Clock::time_point secondProcess, lastProcess;  // the first frame builds the programs, so it is left out
};

// The frame loop: decode, upload, wait for the frame's moment, process, read back, encode.
LoopResult runFrames(const ClipRun& run, VideoRenderStats* stats) {
    LoopResult result;
    result.decoderEnded = !run.motionInput;
    const Clock::duration interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(run.plan.frameSeconds));
    const OutputAlpha alpha = run.plan.format.keepsAlpha ? OutputAlpha::Straight : OutputAlpha::OverBlack;
    ProgressBar progress(run.plan.expected, !run.request.quiet);
    Picture frame;
    bool& ok = result.ok;
    std::string& error = result.error;
    long& done = result.done;
    while (ok && (run.plan.limit < 0 || done < run.plan.limit) && !InterruptWatcher::interrupted()) {
        const Clock::time_point t0 = Clock::now();
        if (run.motionInput) {
            const VideoDecoder::Result got = run.decoder.read(&frame, &error, &InterruptWatcher::interrupted);
            if (got == VideoDecoder::Result::End) {
                result.decoderEnded = true;
                break;
            }
            if (got == VideoDecoder::Result::Error) {
                ok = false;
                break;
            }
        }
        const Clock::time_point t1 = Clock::now();
        ok = run.clip.upload(run.motionInput ? frame : run.still, &error);
        if (!ok) break;
        const Clock::time_point uploaded = Clock::now();
        if (run.pace && done > 0) sleepUntil(result.lastProcess + interval);
        const Clock::time_point t2 = Clock::now();
        result.lastProcess = t2;
        if (done == 1) result.secondProcess = t2;
        ok = run.clip.process(&error);
        if (!ok) break;
        const Picture out = run.clip.read(alpha);
        const Clock::time_point t3 = Clock::now();
        ok = run.encoder.write(out, &error, &InterruptWatcher::interrupted);
        if (!ok) error = "cannot write '" + run.request.output + "': " + error;
        const Clock::time_point t4 = Clock::now();
        stats->decodeSeconds += seconds(t1 - t0);
        stats->pluginSeconds += seconds(uploaded - t1) + seconds(t3 - t2);  // the pacing sleep is nobody's time
        stats->encodeSeconds += seconds(t4 - t3);
        if (!ok) break;
        ++done;
        progress.update(done);
    }
    progress.finish();
    return result;
}

// The input: a video's facts, or the picture (a file or the built-in test picture). False and
// *error when it cannot be read.
bool readClipInput(const RenderRequest& r, const ClipSource& source, VideoInfo* info, Picture* still,
                   std::string* error) {
    if (source.motion) return probeVideo(r.input, source.sequenceRate, info, error);
    if (!source.builtIn) return loadPicture(r.input, still, error);
    *still = makeTestPicture(source.builtInWidth, source.builtInHeight);
    return true;
}

// How the children end after a loop that went well: the decoder ran to its end or is no longer
// needed; the encoder gets the end of its input and finishes the file. False and *error when
// something went wrong.
bool finishChildren(const RenderRequest& r, const ClipPlan& plan, bool motion, const LoopResult& loop,
                    VideoDecoder& decoder, VideoEncoder& encoder, WatchedChild* watchedDecoder,
                    WatchedChild& watchedEncoder, VideoRenderStats* stats, std::string* error) {
    bool ok = true;
    if (!InterruptWatcher::interrupted() && motion) {
        if (loop.decoderEnded) {
            watchedDecoder->forget();
            ok = decoder.finish(error);
        }
        watchedDecoder->stop();
        if (ok && loop.done == 0) {
            ok = false;
            *error =
                "'" + r.input + "' has no video frames" + std::string(plan.limit < 0 ? "" : " in the part asked for");
        }
    }
    const Clock::time_point finishStart = Clock::now();
    if (ok && !InterruptWatcher::interrupted()) {
        // The encoder stays watched until it is reaped, so Ctrl-C while it finishes still ends it.
        ok = encoder.finish(error, &InterruptWatcher::interrupted);
        if (!InterruptWatcher::interrupted()) {
            watchedEncoder.forget();
            if (!ok) *error = "cannot write '" + r.output + "': " + *error;
        }
    }
    stats->encodeSeconds += seconds(Clock::now() - finishStart);
    return ok;
}

// The output made final: discarded after an interrupt or a failure, otherwise committed, with the
// values saved as a preset and a note when the plugin could not keep pace. The exit code.
int settleOutput(const RenderRequest& r, const VideoRenderOptions& options, const ClipPlan& plan, PartialOutput& output,
                 PluginSetup& setup, const std::vector<Assignment>& used, const LoopResult& loop, bool ok,
                 std::string error, const VideoRenderStats& stats) {
    const long done = loop.done;
    if (const int sig = InterruptWatcher::received()) {
        output.discard();
        closePlugin("render", &setup);
        std::cerr << "glintary render: interrupted; '" << r.output << "' was not written\n";
        return 128 + sig;
    }
    if (!ok) {
        // ffmpeg knows the output only by its temporary name; the user knows the real one.
        for (std::size_t at = error.find(output.target()); !output.target().empty() && at != std::string::npos;
             at = error.find(output.target(), at + r.output.size()))
            error.replace(at, output.target().size(), r.output);
        output.discard();
        closePlugin("render", &setup);
        return failure(error);
    }
    if (!output.commit(&error)) {
        closePlugin("render", &setup);
        return failure(error);
    }
    closePlugin("render", &setup);
    if (!r.savePreset.empty() && !savePreset(r.savePreset, setup.table, used, &error)) return failure(error);
    if (options.stats) *options.stats = stats;

    if (options.pace) {
        const std::string note = slowRenderingNote(plan.rate, done, seconds(loop.lastProcess - loop.secondProcess));
        if (!note.empty()) std::cerr << "glintary render: " << note << "\n";
    }
    return 0;
}

}  // namespace

int renderVideo(const RenderRequest& r, const VideoRenderOptions& options) {
    std::string error;
    ClipSource source;
    if (!planClipSource(r, &source, &error)) return usageError(error);

    IgnoreSigpipe sigpipe;
    InterruptWatcher watcher;  // before the GL context exists, so the driver's threads never take the signals

    // The input, and the plan that follows from it.
    VideoInfo info;
    Picture still;
    if (!readClipInput(r, source, &info, &still, &error)) return failure(error);
    const ClipInput input = source.motion ? ClipInput{info.width, info.height, info.rate, info.seconds}
                                          : ClipInput{still.width, still.height, FrameRate(), -1.0};
    ClipPlan plan;
    if (!planClip(r, source, input, &plan, &error)) return usageError(error);

    PluginSetup setup;
    if (const std::optional<int> code = setUpPlugin("render", r.plugin, r.preset, r.sets, r.hostGlew, &setup))
        return *code;

    PartialOutput output(r.output, plan.format.sequence);
    if (!output.prepare(&error)) {
        closePlugin("render", &setup);
        return failure(error);
    }
    VideoDecoder decoder;
    VideoEncoder encoder;
    std::unique_ptr<WatchedChild> watchedDecoder, watchedEncoder;
    if (source.motion) {
        if (!decoder.start(plan.decode, plan.inputWidth, plan.inputHeight, &error)) {
            closePlugin("render", &setup);
            return failure(error);
        }
        watchedDecoder = std::make_unique<WatchedChild>(watcher, decoder.process());
    }
    if (!encoder.start(output.target(), plan.format, plan.width, plan.height, plan.rate, &error)) {
        watchedDecoder.reset();
        closePlugin("render", &setup);
        return failure(error);
    }
    watchedEncoder = std::make_unique<WatchedChild>(watcher, encoder.process());

    ClipRenderer clip(*setup.session);
    VideoRenderStats stats;
    LoopResult loop;
    loop.decoderEnded = !source.motion;
    loop.ok = clip.begin(plan.inputWidth, plan.inputHeight, plan.width, plan.height, setup.assignments, &loop.error);
    if (!loop.ok) loop.error = "the plugin: " + loop.error;
    const Clock::time_point loopStart = Clock::now();
    if (loop.ok) loop = runFrames(ClipRun{r, plan, source.motion, still, decoder, encoder, clip, options.pace}, &stats);
    bool ok = loop.ok;
    error = loop.error;
    const long done = loop.done;
    const std::vector<Assignment> used =
        ok && !r.savePreset.empty() ? clip.values(setup.table) : std::vector<Assignment>();
    clip.end();

    ok = ok && finishChildren(r, plan, source.motion, loop, decoder, encoder, watchedDecoder.get(), *watchedEncoder,
                              &stats, &error);
    stats.totalSeconds = seconds(Clock::now() - loopStart);
    stats.frames = done;
    watchedDecoder.reset();
    watchedEncoder.reset();

    return settleOutput(r, options, plan, output, setup, used, loop, ok, error, stats);
}

}  // namespace tools

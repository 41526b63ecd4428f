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
#include "common/replace_file.h"
#include "host/abnormal_exit.h"
#include "media/ffmpeg_video.h"
#include "media/picture.h"
#include "presets/preset.h"
#include "render/clip_renderer.h"
#include "render/frame_events.h"
#include "render/module_inputs.h"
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

// A child that is killed on a signal (and reaped on an abnormal exit) while it is registered.
class WatchedChild {
public:
    explicit WatchedChild(host::ChildProcess& child) : child_(child), registration_(child.pid(), true) {}
    // Forgotten first, then killed and reaped, so the registration never holds a reaped process id.
    ~WatchedChild() { stop(); }
    void forget() { registration_.release(); }
    void stop() {
        forget();
        child_.kill();
    }

private:
    host::ChildProcess& child_;
    host::KilledOnAbnormalExit registration_;
};

// The output under a temporary name beside it until commit(); removed unless committed.
class PartialOutput {
public:
    explicit PartialOutput(const std::string& path, bool sequence) : shown_(path), path_(path), sequence_(sequence) {}
    ~PartialOutput() {
        if (!committed_) discard();
    }
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    // Creates the temporary file (or folder), which also proves the place is writable. A link is
    // followed, so that its target is replaced and the link stays; a device, FIFO or socket is
    // refused, since a video's container is written by seeking back into the file.
    bool prepare(std::string* error) {
        if (!sequence_) {
            OutputPlace place;
            std::string why;
            if (!findOutputPlace(shown_, &place, &why)) {
                *error = "cannot write '" + shown_ + "': " + why;
                return false;
            }
            if (place.stream) {
                *error = "cannot write '" + shown_ + "': it is " + place.kind +
                         ", and a video is written into a regular file (its container is finished by seeking back)";
                return false;
            }
            path_ = place.path;
        }
        const std::size_t slash = path_.find_last_of('/');
        dir_ = slash == std::string::npos ? "." : path_.substr(0, slash == 0 ? 1 : slash);
        const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
        const std::string tag = ".partial-" + std::to_string(getpid());
        if (sequence_) {
            temporary_ = dir_ + "/.glintary" + tag;
            if (mkdir(temporary_.c_str(), 0777) != 0) {
                *error = "cannot write '" + shown_ + "': " + std::strerror(errno);
                temporary_.clear();
                return false;
            }
            target_ = temporary_ + "/" + name;
            registration_ = std::make_unique<host::RemovedOnAbnormalExit>(temporary_, "", true);
            return true;
        }
        const std::string ext = extensionOf(name);
        const std::string stem = ext.empty() ? path_ : path_.substr(0, path_.size() - ext.size() - 1);
        temporary_ = stem + tag + (ext.empty() ? "" : path_.substr(path_.size() - ext.size() - 1));
        const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            *error = "cannot write '" + shown_ + "': " + std::strerror(errno);
            temporary_.clear();
            return false;
        }
        close(fd);
        target_ = temporary_;
        registration_ = std::make_unique<host::RemovedOnAbnormalExit>(temporary_);
        return true;
    }

    // Where ffmpeg writes.
    const std::string& target() const { return target_; }

    bool commit(std::string* error) {
        if (!sequence_) {
            if (!syncFile(temporary_, error)) {
                *error = "cannot write '" + shown_ + "': " + *error;
                return false;
            }
            if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
                *error = "cannot write '" + shown_ + "': " + std::strerror(errno);
                return false;
            }
            committed_ = true;
            registration_.reset();
            return true;
        }
        // The frames reach the disk before any takes its place: a full disk shows here, with the
        // folder's old files still as they were.
        for (const std::string& file : files()) {
            std::string why;
            if (!syncFile(temporary_ + "/" + file, &why)) {
                *error = "cannot write '" + dir_ + "/" + file + "': " + why;
                return false;
            }
        }
        for (const std::string& file : files()) {
            if (std::rename((temporary_ + "/" + file).c_str(), (dir_ + "/" + file).c_str()) != 0) {
                *error = "cannot write '" + dir_ + "/" + file + "': " + std::strerror(errno);
                return false;
            }
        }
        rmdir(temporary_.c_str());
        committed_ = true;
        registration_.reset();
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
        registration_.reset();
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

    std::string shown_;  // the output as the user named it
    std::string path_, dir_, temporary_, target_;
    std::unique_ptr<host::RemovedOnAbnormalExit> registration_;  // while the temporary file exists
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

// One input of the clip: a still picture (a file or the test picture) or moving pictures through a
// decoder of their own.
struct ClipStream {
    std::string path;
    bool moving = false;
    VideoInfo info;   // a moving input's probed facts
    Picture picture;  // the still, or the last decoded frame
    VideoDecoder decoder;
    std::unique_ptr<WatchedChild> watched;
    bool ended = false;  // the decoder reported the end of its input
};
using ClipStreams = std::vector<std::unique_ptr<ClipStream>>;

// What the frame loop works with: the plan, the opened inputs and the running children.
struct ClipRun {
    const RenderRequest& request;
    const ClipPlan& plan;
    ClipStreams& streams;
    const std::vector<FrameEvent>& events;
    VideoEncoder& encoder;
    ClipRenderer& clip;
    bool pace;
};

// How the frame loop ended.
struct LoopResult {
    bool ok = true;
    const ClipStream* ended = nullptr;  // the moving input whose end ended the clip
    long done = 0;                      // frames written
    std::string error;
    Clock::time_point secondProcess, lastProcess;  // the first frame builds the programs, so it is left out
};

// The next frame of every moving input, uploaded with the stills. False when the clip is over or failed.
bool nextInputs(const ClipRun& run, LoopResult* result) {
    for (const std::unique_ptr<ClipStream>& s : run.streams) {
        if (!s->moving) continue;
        const VideoDecoder::Result got = s->decoder.read(&s->picture, &result->error, &InterruptWatcher::interrupted);
        if (got == VideoDecoder::Result::End) {
            s->ended = true;
            result->ended = s.get();
            return false;
        }
        if (got == VideoDecoder::Result::Error) {
            result->ok = false;
            return false;
        }
    }
    return true;
}

bool uploadInputs(const ClipRun& run, std::string* error) {
    for (std::size_t i = 0; i < run.streams.size(); ++i)
        if (!run.clip.upload(i, run.streams[i]->picture, error)) return false;
    return true;
}

// The frame loop: decode, upload, wait for the frame's moment, process, read back, encode.
LoopResult runFrames(const ClipRun& run, VideoRenderStats* stats) {
    LoopResult result;
    const Clock::duration interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(run.plan.frameSeconds));
    const OutputAlpha alpha = run.plan.format.keepsAlpha ? OutputAlpha::Straight : OutputAlpha::OverBlack;
    ProgressBar progress(run.plan.expected, !run.request.quiet);
    bool& ok = result.ok;
    std::string& error = result.error;
    long& done = result.done;
    while (ok && (run.plan.limit < 0 || done < run.plan.limit) && !InterruptWatcher::interrupted()) {
        const Clock::time_point t0 = Clock::now();
        if (!nextInputs(run, &result)) break;
        const Clock::time_point t1 = Clock::now();
        ok = uploadInputs(run, &error);
        if (!ok) break;
        const Clock::time_point uploaded = Clock::now();
        if (run.pace && done > 0) sleepUntil(result.lastProcess + interval);
        const Clock::time_point t2 = Clock::now();
        result.lastProcess = t2;
        if (done == 1) result.secondProcess = t2;
        const host::HostTime time{frameSeconds(run.plan.rate, done), run.request.bpm, run.request.hostTimeUnit};
        ok = run.clip.process(time, eventsInFrame(run.events, done), &error);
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

// The inputs opened as far as planning needs: moving ones probed, stills read (the test picture at
// --size, else the first input's size, else the clip source's). False and *error when one cannot
// be read.
bool readClipStreams(const RenderRequest& r, const ClipSource& source, ClipStreams* streams, std::string* error) {
    std::vector<std::string> stills;
    for (const std::string& path : r.inputs) {
        streams->push_back(std::make_unique<ClipStream>());
        ClipStream& s = *streams->back();
        s.path = path;
        s.moving = isMotionInput(path);
        if (s.moving && !probeVideo(path, source.sequenceRate, &s.info, error)) return false;
        stills.push_back(s.moving ? std::string(kTestPictureInput) : path);  // a moving input's place is kept
    }
    PictureSize fallback{source.builtInWidth, source.builtInHeight};
    if (!streams->empty() && streams->front()->moving)
        fallback = PictureSize{streams->front()->info.width, streams->front()->info.height};
    std::vector<Picture> pictures;
    if (!loadStillInputs(stills, PictureSize{r.width, r.height}, fallback, &pictures, error)) return false;
    for (std::size_t i = 0; i < streams->size(); ++i)
        if (!(*streams)[i]->moving) (*streams)[i]->picture = std::move(pictures[i]);
    return true;
}

// What planning needs of the inputs: the first one's size and rate, the first moving one's length.
ClipInput clipInputOf(const ClipStreams& streams, const ClipSource& source) {
    ClipInput input{source.builtInWidth, source.builtInHeight, FrameRate(), -1.0};
    if (!streams.empty()) {
        const ClipStream& first = *streams.front();
        input.width = first.moving ? first.info.width : first.picture.width;
        input.height = first.moving ? first.info.height : first.picture.height;
        if (first.moving) input.rate = first.info.rate;
    }
    for (const std::unique_ptr<ClipStream>& s : streams)
        if (s->moving) {
            input.seconds = s->info.seconds;
            break;
        }
    return input;
}

// Starts a decoder for every moving input, each watched for Ctrl-C. False and *error on failure.
bool startDecoders(const ClipPlan& plan, ClipStreams& streams, std::string* error) {
    for (const std::unique_ptr<ClipStream>& s : streams) {
        if (!s->moving) continue;
        DecodeRequest request = plan.decode;
        request.path = s->path;
        if (!s->decoder.start(request, s->info.width, s->info.height, error)) return false;
        s->watched = std::make_unique<WatchedChild>(s->decoder.process());
    }
    return true;
}

// How the children end after a loop that went well: a decoder that ran to its end is checked,
// the others are no longer needed; the encoder gets the end of its input and finishes the file.
// False and *error when something went wrong.
bool finishChildren(const RenderRequest& r, const ClipPlan& plan, const LoopResult& loop, ClipStreams& streams,
                    VideoEncoder& encoder, WatchedChild& watchedEncoder, VideoRenderStats* stats, std::string* error) {
    bool ok = true;
    for (const std::unique_ptr<ClipStream>& s : streams) {
        if (InterruptWatcher::interrupted() || !s->moving) continue;
        if (s->ended) {
            s->watched->forget();
            ok = ok && s->decoder.finish(error);
        }
        s->watched->stop();
    }
    if (ok && loop.done == 0 && loop.ended != nullptr && !InterruptWatcher::interrupted()) {
        ok = false;
        *error = "'" + loop.ended->path + "' has no video frames" +
                 std::string(plan.limit < 0 ? "" : " in the part asked for");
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

// What to say of an input that ended before the clip was as long as asked (--frames, --duration) or,
// when nothing was asked, clearly before its own length (a container's figure may be a frame off,
// so one frame short is not early): "" when none did.
std::string endedEarly(const ClipPlan& plan, const LoopResult& loop) {
    if (loop.ended == nullptr) return "";
    if (plan.limit >= 0 && loop.done < plan.limit)
        return "the input '" + loop.ended->path + "' ended after " + std::to_string(loop.done) + " of the " +
               std::to_string(plan.limit) + " frames asked";
    if (plan.limit < 0 && plan.expected > 0 && loop.done + 1 < plan.expected)
        return "the input '" + loop.ended->path + "' ended after " + std::to_string(loop.done) + " of the " +
               std::to_string(plan.expected) + " frames its length gives";
    return "";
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
    const std::string early = endedEarly(plan, loop);
    if (!early.empty() && r.exactLength) {
        output.discard();
        closePlugin("render", &setup);
        return failure(early + " (--exact-length); '" + r.output + "' was not written");
    }
    if (!output.commit(&error)) {
        closePlugin("render", &setup);
        return failure(error);
    }
    closePlugin("render", &setup);
    if (!early.empty()) std::cerr << "glintary render: " << early << "\n";
    if (!r.savePreset.empty() && !savePreset(r.savePreset, setup.table, used, &error)) return failure(error);
    if (options.stats) *options.stats = stats;

    if (options.pace) {
        const std::string note = slowRenderingNote(plan.rate, done, seconds(loop.lastProcess - loop.secondProcess));
        if (!note.empty()) std::cerr << "glintary render: " << note << "\n";
    }
    return 0;
}

// The clip of a plugin that is set up: everything from planning on. The exit code.
int renderClipWith(const RenderRequest& r, const VideoRenderOptions& options, PluginSetup& setup) {
    std::string error;
    ClipSource source;
    if (!planClipSource(r, &source, &error)) return usageError(error);

    IgnoreSigpipe sigpipe;  // the command's InterruptWatcher is already there, so Ctrl-C ends the children

    // The inputs, and the plan that follows from them.
    ClipStreams streams;
    if (!readClipStreams(r, source, &streams, &error)) return failure(error);
    ClipPlan plan;
    if (!planClip(r, source, clipInputOf(streams, source), &plan, &error)) return usageError(error);
    std::vector<FrameEvent> events;
    if (!scheduleTriggers(r.triggers, setup.table, plan.rate, plan.limit, &events, &error)) return usageError(error);

    PartialOutput output(r.output, plan.format.sequence);
    if (!output.prepare(&error)) return failure(error);
    VideoEncoder encoder;
    if (!startDecoders(plan, streams, &error) ||
        !encoder.start(output.target(), plan.format, plan.width, plan.height, plan.rate, &error))
        return failure(error);
    WatchedChild watchedEncoder(encoder.process());

    ClipRenderer clip(*setup.session, setup.traits);
    std::vector<PictureSize> sizes;
    for (const std::unique_ptr<ClipStream>& s : streams)
        sizes.push_back(s->moving ? PictureSize{s->info.width, s->info.height}
                                  : PictureSize{s->picture.width, s->picture.height});
    VideoRenderStats stats;
    LoopResult loop;
    loop.ok = clip.begin(sizes, plan.width, plan.height, setup.assignments, &loop.error);
    if (!loop.ok) loop.error = "the plugin: " + loop.error;
    loop.ok = loop.ok && clip.listen(clipAudio(r), &loop.error);
    const Clock::time_point loopStart = Clock::now();
    if (loop.ok) loop = runFrames(ClipRun{r, plan, streams, events, encoder, clip, options.pace}, &stats);
    bool ok = loop.ok;
    error = loop.error;
    const std::vector<Assignment> used =
        ok && !r.savePreset.empty() ? clip.values(setup.table) : std::vector<Assignment>();
    clip.end();

    ok = ok && finishChildren(r, plan, loop, streams, encoder, watchedEncoder, &stats, &error);
    stats.totalSeconds = seconds(Clock::now() - loopStart);
    stats.frames = loop.done;
    for (const std::unique_ptr<ClipStream>& s : streams) s->watched.reset();
    watchedEncoder.stop();

    return settleOutput(r, options, plan, output, setup, used, loop, ok, error, stats);
}

}  // namespace

int renderVideo(const RenderRequest& request, const VideoRenderOptions& options) {
    PluginSetup setup;
    if (const std::optional<int> code =
            setUpPlugin("render", request.plugin, request.preset, request.sets, request.hostGlew, &setup))
        return *code;
    RenderRequest r = request;
    std::string error;
    const int code = fitInputs(setup, &r.inputs, &error) ? renderClipWith(r, options, setup) : usageError(error);
    closePlugin("render", &setup);
    return code;
}

}  // namespace tools

// leaks.*: what a long show does. Instances come and go for a while and must leave no GL object
// and no growing heap behind.
#include "check_unit.h"
#include "heap_judgement.h"
#include "unit_support.h"

#include "host/drivers/resident_memory.h"
#include "host/drivers/soak.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <thread>

// A sanitizer's allocator keeps freed memory back on purpose and counts its own heap: nothing to
// measure a plugin's heap by.
#if defined(__SANITIZE_ADDRESS__)
#define VALIDATE_SANITIZER "AddressSanitizer"
#elif defined(__SANITIZE_THREAD__)
#define VALIDATE_SANITIZER "ThreadSanitizer"
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALIDATE_SANITIZER "AddressSanitizer"
#elif __has_feature(thread_sanitizer)
#define VALIDATE_SANITIZER "ThreadSanitizer"
#endif
#endif

namespace validate {
namespace {

constexpr int kLeastCycles = 16;
constexpr int kWarmUpCycles = 4;
// A leak grows the heap by the same amount every cycle; caches of the driver and the plugin grow
// in steps and settle. The soak's cycles take sizes and settings in turn, and what the driver
// still holds after a cycle depends on them, so growth is taken over one whole round of them.
// The median of those growths after the warm-up is judged: this much a cycle or more is a leak
// (a 64 KiB leak per instance is well above it; a healthy module's median is 0).
constexpr double kLeakBytesPerCycle = 16.0 * 1024;

std::string kibibytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
    return text;
}

std::string mebibytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

// The heap's growth a cycle over each round of `round` cycles after the warm-up; its median.
[[maybe_unused]] double medianGrowth(const std::vector<size_t>& heap, size_t round) {
    std::vector<double> growths;
    for (size_t i = kWarmUpCycles + round - 1; i < heap.size(); ++i)
        growths.push_back((static_cast<double>(heap[i]) - static_cast<double>(heap[i - round])) /
                          static_cast<double>(round));
    if (growths.empty()) return 0.0;
    std::sort(growths.begin(), growths.end());
    const size_t n = growths.size();
    return n % 2 ? growths[n / 2] : (growths[n / 2 - 1] + growths[n / 2]) / 2.0;
}

}  // namespace

HeapJudgement judgeHeap(double base, double last, double median, int warmUp, int cycles, bool glObjectsLeft) {
    const std::string seen = "heap in use " + mebibytes(base) + " after cycle " + std::to_string(warmUp) + ", " +
                             mebibytes(last) + " after cycle " + std::to_string(cycles);
    const std::string growth = kibibytes(median) + " every create/destroy cycle (median)";
    if (median >= kLeakBytesPerCycle && glObjectsLeft)
        return {Verdict::Note, seen + ": it grows by " + growth +
                                   ", not judged apart from the GL objects left alive, which hold driver memory"};
    if (median >= kLeakBytesPerCycle) return {Verdict::Fail, seen + ": it grows by " + growth};
    // A heap that grows in a few big steps keeps the median low: no steady growth, which is what
    // a leak shows, but not flat either.
    if (last - base >= kLeakBytesPerCycle * double(cycles - warmUp))
        return {Verdict::Pass, seen + ": no steady growth (median growth " + kibibytes(median) +
                                   " a cycle), though it grew by " + mebibytes(last - base) + " in steps"};
    return {Verdict::Pass, seen + ": flat (median growth " + kibibytes(median) + " a cycle)"};
}

void runLeaks(UnitContext& context) {
    host::HostSession& session = *context.session;
    const std::vector<host::drivers::ParameterRange> parameters = host::drivers::floatParameters(session);
    std::mt19937 random(7);

    host::drivers::SoakOptions options;
    options.cycles = kLeastCycles;
    options.framesPerCycle = 3;
    // Defaults, then random in-range settings, so the effect's optional passes come and go too.
    options.settings.push_back({});
    for (int s = 0; s < 3; ++s) {
        std::vector<std::pair<uint32_t, float>> setting;
        for (const host::drivers::ParameterRange& p : parameters)
            setting.push_back({p.index, randomInRange(random, p, context.plugin().parameterType(p.index))});
        options.settings.push_back(setting);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<size_t> heap;  // after each cycle
    options.onCycle = [&](int cycle, size_t) {
        heap.push_back(host::drivers::heapBytesInUse());
        context.probe.call("soak cycle " + std::to_string(cycle + 1) + ": instantiate, frames, resize, deinstantiate");
    };
    options.keepGoing = [&](int) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               context.options.seconds;
    };
    context.probe.call("soak cycle 1: instantiate, frames, resize, deinstantiate");
    const host::drivers::SoakReport report = host::drivers::runSoak(session, options);
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char timeText[32];
    std::snprintf(timeText, sizeof timeText, "%.1f s", seconds);
    const std::string ran = std::to_string(report.cycles) + " create/frame/resize/destroy cycles in " + timeText;

    if (!report.censusTaken)
        context.probe.result("leaks.gl-objects", Verdict::Warn, ran + "; the context cannot count GL objects");
    else if (report.leftover.total() > 0)
        context.probe.result("leaks.gl-objects", Verdict::Fail, ran + " left alive: " + report.leftover.describe());
    else
        context.probe.result(
            "leaks.gl-objects", Verdict::Pass,
            ran + ": no program, shader, texture, framebuffer, renderbuffer, vertex array or buffer left");

#ifdef VALIDATE_SANITIZER
    context.probe.result("leaks.heap", Verdict::Note,
                         "not measured in this build: " VALIDATE_SANITIZER
                         " holds freed memory back on purpose and keeps a heap of its own");
#else
    if (heap.size() < static_cast<size_t>(kLeastCycles) || heap.front() == 0) {
        context.probe.result("leaks.heap", Verdict::Warn, "the heap's size could not be read");
        return;
    }
    const double base = static_cast<double>(heap[kWarmUpCycles - 1]);
    const double last = static_cast<double>(heap.back());
    const size_t round = std::lcm(options.sizes.size(), options.settings.size());
    const double median = medianGrowth(heap, round);
    const HeapJudgement judged =
        judgeHeap(base, last, median, kWarmUpCycles, static_cast<int>(heap.size()), report.leftover.total() > 0);
    context.probe.result("leaks.heap", judged.verdict, judged.detail);
#endif
}

}  // namespace validate

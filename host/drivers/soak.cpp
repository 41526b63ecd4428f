/*
 * Plugin instances are created, used, resized and destroyed in a loop, with failures, violations
 * and resident memory recorded on the way. runSoak brackets the loop with two GL object censuses
 * and reports the difference as leftovers. Sizes and settings are picked by cycle number modulo
 * their counts, so lists of different lengths combine in changing pairs. valuesByIndex turns
 * parameter names into the module's indices before the loop starts.
 */
#include "host/drivers/soak.h"

#include "host/drivers/resident_memory.h"
#include "host/drivers/test_picture.h"
#include "host/host_session.h"

#include <string>

namespace host::drivers {
namespace {

constexpr size_t kViolationsKept = 20;

}  // namespace

double SoakReport::residentGrowthPercent() const {
    // The tenth-cycle figure is set only in cycle 10, so a shorter run reports 0. Otherwise 200 MB
    // growing to 210 MB gives 5.0, and shrinking gives a negative number.
    if (residentAfterTenth == 0 || residentAfterLast == 0) return 0.0;
    return 100.0 * (static_cast<double>(residentAfterLast) - static_cast<double>(residentAfterTenth)) /
           static_cast<double>(residentAfterTenth);
}

std::vector<NamedValue> glintaryEveryLayer() {
    return {{"Sparkles", 1.0f}, {"Bloom", 3.0f}, {"Rim Light", 3.0f}, {"Light Rays", 3.0f}, {"Halo Ring", 2.0f}};
}

// The result follows the order of the wanted values, and the first parameter with a matching name
// wins. The comparison is exact, case included.
std::vector<std::pair<uint32_t, float>> valuesByIndex(HostSession& session, const std::vector<NamedValue>& values,
                                                      std::vector<std::string>* missing) {
    PluginModule& plugin = session.plugin();
    const uint32_t count = plugin.numParameters();
    std::vector<std::pair<uint32_t, float>> indexed;
    for (const NamedValue& wanted : values) {
        uint32_t index = 0;
        while (index < count) {
            const char* name = plugin.parameterName(index);
            if (name != nullptr && std::string(name) == wanted.name) break;
            ++index;
        }
        // The search ends with index equal to count when no name matched.
        if (index < count)
            indexed.emplace_back(index, wanted.value);
        else if (missing != nullptr)
            missing->push_back(wanted.name);
    }
    return indexed;
}

SoakReport runSoak(HostSession& session, const SoakOptions& options) {
    SoakReport report;
    GlObjectScanner scanner;
    std::string error;
    // A failed load does not stop the soak; it only leaves out the census, and censusTaken tells
    // an empty leftover from an unknown one.
    const bool canCount = scanner.load(session.context(), &error);

    InputTexture picture = makeTestPicture(session.gl(), 160, 90, 256, 128);
    const FFGLTexture input = picture.record();
    // Taken after the picture exists and before the first instance, so the picture's texture is
    // never mistaken for something the plugin left.
    const GlObjectCensus before = canCount ? scanner.take() : GlObjectCensus{};
    // The empty first entry means the module's defaults: odd cycles run with them, even cycles
    // with every layer on.
    const auto settings =
        options.settings.empty()
            ? std::vector<std::vector<std::pair<uint32_t, float>>>{{}, valuesByIndex(session, glintaryEveryLayer())}
            : options.settings;
    // At least one size is required, as this count is the divisor when a size is picked.
    const size_t sizeCount = options.sizes.size();

    auto note = [&](int cycle) {
        for (const std::string& line : session.violations()) {
            ++report.violationCount;
            if (report.violations.size() < kViolationsKept)
                report.violations.push_back("cycle " + std::to_string(cycle) + ": " + line);
        }
        session.clearViolations();
    };

    // keepGoing is asked only once the count is used up: with 50 cycles its first call comes
    // before cycle 51 and is given 50.
    for (int cycle = 1; cycle <= options.cycles || (options.keepGoing && options.keepGoing(cycle - 1)); ++cycle) {
        const std::pair<int, int> size = options.sizes[static_cast<size_t>(cycle - 1) % sizeCount];
        // The next cycle's creation size. With the four default sizes, cycle 4 starts at 200x112
        // and is resized to 64x36.
        const std::pair<int, int> resized = options.sizes[static_cast<size_t>(cycle) % sizeCount];
        void* instance = session.instantiate(size.first, size.second);
        if (instance == nullptr) {
            ++report.failedCalls;
        } else {
            PluginModule& plugin = session.plugin();
            for (auto [index, value] : settings[static_cast<size_t>(cycle - 1) % settings.size()])
                if (plugin.setParameterFloat(instance, index, value) != FF_SUCCESS) ++report.failedCalls;
            for (int frame = 0; frame < options.framesPerCycle; ++frame)
                if (session.processFrame(instance, &input) != FF_SUCCESS) ++report.failedCalls;
            if (session.resize(instance, resized.first, resized.second) != FF_SUCCESS) ++report.failedCalls;
            if (session.processFrame(instance, &input) != FF_SUCCESS) ++report.failedCalls;
            // Reached even when earlier calls failed, so a failing cycle still gives its instance
            // back.
            if (session.deinstantiate(instance) != FF_SUCCESS) ++report.failedCalls;
        }
        note(cycle);

        const size_t resident = residentBytes();
        if (cycle == 10) report.residentAfterTenth = resident;
        report.residentAfterLast = resident;
        report.cycles = cycle;
        if (options.onCycle) options.onCycle(cycle, resident);
    }

    // The picture goes before the second census, so its texture is not alive when the objects are
    // compared.
    picture.release();
    if (canCount) report.leftover = newObjects(before, scanner.take());
    report.censusTaken = canCount;
    return report;
}

}  // namespace host::drivers

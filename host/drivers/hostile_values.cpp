/*
 * Random parameter values are driven through one plugin instance while the damage is counted.
 * floatParameters lists what can be set, hostileValue draws a number for each entry, and
 * runHostileValues sends the numbers, renders a frame and then reads the session's violations and,
 * for a float framebuffer, the pixels. The list of parameters and the list of their current values
 * run in parallel, so one position serves both. Violations are cleared after each reading, so one
 * is counted once.
 */
#include "host/drivers/hostile_values.h"

#include "host/drivers/test_picture.h"
#include "host/host_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace host::drivers {
namespace {

// Limits only the stored texts; violationCount goes on counting beyond it.
constexpr size_t kViolationsKept = 20;

// Needs one value per parameter at the same position. snprintf cuts an entry that does not fit the
// buffer, so a very long name can push its value out of the text.
std::string valuesText(const std::vector<ParameterRange>& parameters, const std::vector<float>& values) {
    std::string text;
    char buffer[96];
    for (size_t i = 0; i < parameters.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%s=%g", i ? ", " : "", parameters[i].name.c_str(),
                      static_cast<double>(values[i]));
        text += buffer;
    }
    return text;
}

}  // namespace

std::vector<ParameterRange> floatParameters(HostSession& session) {
    PluginModule& plugin = session.plugin();
    std::vector<ParameterRange> parameters;
    const uint32_t count = plugin.numParameters();
    // The second bound keeps the loop finite in practice when a module reports an absurd parameter
    // count.
    for (uint32_t i = 0; i < count && i < 4096; ++i) {
        const uint32_t type = plugin.parameterType(i);
        if (type == FF_TYPE_TEXT || type == FF_TYPE_FILE) continue;
        ParameterRange p;
        // Skipped types leave gaps, so the module's own index is stored: it can differ from the
        // position in the list.
        p.index = i;
        const char* name = plugin.parameterName(i);
        p.name = name ? name : std::to_string(i);
        if (type == FF_TYPE_OPTION) {
            p.min = 0.0f;
            // Options are numbered from zero: four elements give the range 0 .. 3.
            p.max = static_cast<float>(plugin.numElements(i)) - 1.0f;
        } else {
            plugin.range(i, &p.min, &p.max);
        }
        parameters.push_back(p);
    }
    return parameters;
}

// One draw is compared with rising limits, so the share of a case is the gap between its limit and
// the one before: 35% in range, 10% edges, 25% powers of ten. A pick of 0.72 passes 0.70, stays
// below 0.75 and gives plus or minus 1e30. A new case must keep the limits ascending, or it is
// never reached.
float hostileValue(std::mt19937& random, float min, float max) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float sign = unit(random) < 0.5f ? -1.0f : 1.0f;
    const float pick = unit(random);
    if (pick < 0.35f) return min + (max - min) * unit(random);              // in range
    if (pick < 0.45f) return unit(random) < 0.5f ? min : max;               // its edges
    // The exponent is uniform, not the value, so every magnitude from 1 to 1e30 gets its turn: a
    // draw of 0.1 gives 1000.
    if (pick < 0.70f) return sign * std::pow(10.0f, 30.0f * unit(random));  // far outside, up to 1e30
    if (pick < 0.75f) return sign * 1e30f;
    if (pick < 0.78f) return sign * std::numeric_limits<float>::max();
    if (pick < 0.83f) return std::numeric_limits<float>::quiet_NaN();
    if (pick < 0.88f) return std::numeric_limits<float>::infinity();
    if (pick < 0.93f) return -std::numeric_limits<float>::infinity();
    if (pick < 0.97f) return sign * 0.0f;
    return sign * (unit(random) < 0.5f ? 1e-30f : std::numeric_limits<float>::denorm_min());
}

HostileReport runHostileValues(HostSession& session, const HostileOptions& options) {
    HostileReport report;
    PluginModule& plugin = session.plugin();
    const std::vector<ParameterRange> parameters = floatParameters(session);
    // The seed fixes the sequence for a given standard library. Parameters left out by
    // onlyParameters draw nothing, so changing that list also changes the values the others get.
    std::mt19937 random(options.seed);

    InputTexture picture = makeTestPicture(session.gl(), 96, 54, 128, 64);
    const FFGLTexture input = picture.record();
    void* instance = session.instantiate(options.width, options.height, options.framebufferFormat);
    if (instance == nullptr) {
        // Without an instance no frame can run: all are counted as failed and report.frames stays
        // 0.
        report.failedFrames = options.frames;
        picture.release();
        return report;
    }

    std::vector<float> values(parameters.size());
    // Starting from the defaults keeps the text of the first poisoned frame right for parameters
    // that are never changed.
    for (size_t i = 0; i < parameters.size(); ++i) values[i] = ffToFloat(plugin.parameterDefault(parameters[i].index));
    auto hostile = [&](uint32_t index) {
        return options.onlyParameters.empty() || std::find(options.onlyParameters.begin(), options.onlyParameters.end(),
                                                           index) != options.onlyParameters.end();
    };

    for (int frame = 1; frame <= options.frames; ++frame) {
        for (size_t i = 0; i < parameters.size(); ++i) {
            const ParameterRange& p = parameters[i];
            if (!hostile(p.index)) continue;
            values[i] = hostileValue(random, p.min, p.max);
            // Each refused call counts by itself, so failedFrames can exceed the number of frames.
            if (plugin.setParameterFloat(instance, p.index, values[i]) != FF_SUCCESS) ++report.failedFrames;
        }
        if (session.processFrame(instance, &input) != FF_SUCCESS) ++report.failedFrames;
        report.frames = frame;

        for (const std::string& line : session.violations()) {
            ++report.violationCount;
            if (report.violations.size() < kViolationsKept)
                report.violations.push_back("frame " + std::to_string(frame) + ": " + line);
        }
        session.clearViolations();

        // An RGBA8 target cannot store NaN or infinity, so only the float format is read back.
        if (options.framebufferFormat != GL_RGBA32F) continue;
        const std::vector<float> pixels = session.output(instance).readRgbaF();
        size_t poisoned = 0;
        for (size_t p = 0; p < pixels.size(); p += 4)
            if (!std::isfinite(pixels[p]) || !std::isfinite(pixels[p + 1]) || !std::isfinite(pixels[p + 2]) ||
                !std::isfinite(pixels[p + 3]))
                ++poisoned;
        if (poisoned == 0) continue;
        report.nonFinitePixels += poisoned;
        // The old count is tested before it is raised, so only the first poisoned frame writes the
        // text.
        if (report.poisonedFrames++ == 0)
            report.firstPoisonedFrame = "frame " + std::to_string(frame) + ": " + valuesText(parameters, values);
    }

    session.deinstantiate(instance);
    // Destruction can break the contract too, so the violations are read once more after it.
    for (const std::string& line : session.violations()) {
        ++report.violationCount;
        if (report.violations.size() < kViolationsKept) report.violations.push_back("deinstantiate: " + line);
    }
    session.clearViolations();
    picture.release();
    return report;
}

}  // namespace host::drivers

// stability.interleaved: eight instances in one context, drawn in turn with sizes and settings of
// their own, must not disturb one another.
#include "check_unit.h"
#include "unit_support.h"

#include "host/drivers/soak.h"

#include <chrono>
#include <random>
#include <thread>

namespace validate {
namespace {

constexpr int kInstances = 8;
constexpr int kFrames = 3;
constexpr int kLargestDifference = 2;  // of 255: equal renders, allowing for nothing but rounding

struct Planned {
    int width, height;
    std::vector<std::pair<uint32_t, float>> values;
};

}  // namespace

void runInterleaved(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::PluginModule& plugin = context.plugin();
    const std::vector<host::drivers::ParameterRange> parameters = host::drivers::floatParameters(session);
    std::mt19937 random(11);
    std::vector<Planned> plan(kInstances);
    for (int k = 0; k < kInstances; ++k) {
        plan[k].width = k % 2 ? 80 : 96;
        plan[k].height = k % 2 ? 80 : 54;
        if (k == 0) continue;  // the first keeps its defaults
        for (const host::drivers::ParameterRange& p : parameters)
            plan[k].values.push_back({p.index, randomInRange(random, p, plugin.parameterType(p.index))});
    }
    host::InputTexture picture = makePicture(session.gl(), 0, 96, 54, 128, 64);
    FrameInputs inputs(context.facts, picture);
    auto finish = [&](Verdict verdict, const Detail& detail) {
        picture.release();
        session.clearViolations();  // the context contract is judged by lifecycle.gl-state
        context.probe.result("stability.interleaved", verdict, detail);
    };

    // Each instance alone: created, set, kFrames frames, destroyed.
    auto solo = [&](int k, std::vector<std::vector<uint8_t>>* frames, bool unhurried) {
        context.probe.call("instance " + std::to_string(k + 1) + " alone: instantiate, frames, deinstantiate");
        void* instance = session.instantiate(plan[k].width, plan[k].height);
        if (instance == nullptr) return false;
        for (auto [index, value] : plan[k].values) plugin.setParameterFloat(instance, index, value);
        for (int f = 0; f < kFrames; ++f) {
            if (unhurried) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            inputs.render(session, instance);
            frames->push_back(session.output(instance).readRgba8());
        }
        session.deinstantiate(instance);
        return true;
    };
    std::vector<std::vector<std::vector<uint8_t>>> alone(kInstances);
    for (int k = 0; k < kInstances; ++k)
        if (!solo(k, &alone[k], false))
            return finish(Verdict::Fail, "instantiate (18) failed for instance " + std::to_string(k + 1));

    // Frames that follow a clock differ when the frames come at another pace, as they do when
    // eight instances take turns; compare only the frames that come out the same when one instance
    // runs alone again, unhurried.
    // A module whose first frames do not repeat (identity.instance) still runs together, uncompared.
    const bool repeats = notComparable(context).empty();
    int comparable = 0;
    if (repeats) {
        std::vector<std::vector<uint8_t>> again;
        solo(1, &again, true);
        while (comparable < kFrames && comparable < static_cast<int>(again.size()) &&
               largestDifference(again[comparable], alone[1][comparable]) <= kLargestDifference)
            ++comparable;
        if (comparable == 0)
            return finish(Verdict::Warn,
                          "not compared: two runs of the same instance alone differ already in the first frame");
    }

    // All eight at once, created and destroyed in different orders, frames interleaved.
    std::vector<void*> instances(kInstances, nullptr);
    for (int k = 0; k < kInstances; ++k) {
        context.probe.call("instance " + std::to_string(k + 1) + " of 8 together: instantiate");
        instances[k] = session.instantiate(plan[k].width, plan[k].height);
        if (instances[k] == nullptr) {
            for (void* made : instances)
                if (made != nullptr) session.deinstantiate(made);
            return finish(Verdict::Fail,
                          "instantiate (18) failed for instance " + std::to_string(k + 1) + " of 8 together");
        }
        for (auto [index, value] : plan[k].values) plugin.setParameterFloat(instances[k], index, value);
    }
    std::string mismatch;
    for (int f = 0; f < kFrames; ++f)
        for (int k = 0; k < kInstances; ++k) {
            context.probe.call("frame " + std::to_string(f + 1) + " of instance " + std::to_string(k + 1) +
                               " of 8 together");
            inputs.render(session, instances[k]);
            if (f >= comparable || !mismatch.empty()) continue;
            const int difference = largestDifference(session.output(instances[k]).readRgba8(), alone[k][f]);
            if (difference > kLargestDifference)
                mismatch = "instance " + std::to_string(k + 1) + ", frame " + std::to_string(f + 1) +
                           ": differs from its render alone by up to " + std::to_string(difference) + "/255";
        }
    for (int k = kInstances - 1; k >= 0; k -= 2) session.deinstantiate(instances[k]);
    for (int k = 0; k < kInstances; k += 2) session.deinstantiate(instances[k]);

    if (!mismatch.empty()) return finish(Verdict::Fail, mismatch);
    if (!repeats)
        return finish(Verdict::Note,
                      notComparableNote(context, "8 instances in one context drew with their frames interleaved"));
    finish(Verdict::Pass, "8 instances in one context, frames interleaved: each rendered what it renders alone (" +
                              std::to_string(comparable) + (comparable == 1 ? " frame" : " frames") + " compared" +
                              (comparable < kFrames ? "; later frames follow the clock" : "") + ")");
}

}  // namespace validate

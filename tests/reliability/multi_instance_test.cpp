// Many instances in one context, as hosts run them: eight instances of different output sizes,
// framebuffer formats and parameters, their frames interleaved. Every call passes the state
// validator, and every frame of every instance equals, bit for bit, the frame the same instance
// renders when it is alone. The clock is fixed per frame through the module's seam, so the
// animation is the same in both runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "effect/GlintaryParameters.h"
#include "tests/reliability/reliability_support.h"

namespace {

using SetClockFn = void (*)(int32_t enabled, double seconds);

// One instance's size, framebuffer format, input and settings. Parameters missing from `values`
// are not set, so they keep the module's own defaults.
struct InstanceSetup {
    const char* name;
    int width, height;
    GLenum format;
    int picture;                                     // which input picture
    std::vector<std::pair<uint32_t, float>> values;  // FFGL index, value
};

// Glintary's indices as a host sees them, looked up by name in the effect's table.
enum : uint32_t {
    kDotSize = glintary::parameterIndex("Dot Size"),
    kDotShape = glintary::parameterIndex("Dot Shape"),
    kGap = glintary::parameterIndex("Gap"),
    kBrightness = glintary::parameterIndex("Brightness"),
    kPalette = glintary::parameterIndex("Palette"),
    kHueShift = glintary::parameterIndex("Hue Shift"),
    kSparkles = glintary::parameterIndex("Sparkles"),
    kSparkleSize = glintary::parameterIndex("Sparkle Size"),
    kSparkleColor = glintary::parameterIndex("Sparkle Color"),
    kBloom = glintary::parameterIndex("Bloom"),
    kRimLight = glintary::parameterIndex("Rim Light"),
    kLightRays = glintary::parameterIndex("Light Rays"),
    kRaysX = glintary::parameterIndex("Rays X"),
    kRaysY = glintary::parameterIndex("Rays Y"),
    kHaloRing = glintary::parameterIndex("Halo Ring"),
    kHaloSize = glintary::parameterIndex("Halo Size"),
    kMixOriginal = glintary::parameterIndex("Mix Original"),
    kAlpha = glintary::parameterIndex("Alpha"),
};

// Built once on first use and returned by reference; a setup's position here serves as its index
// in the test's `instances` and `together` alike. `picture` must be 0 or 1, the two inputs that
// SetUp makes.
const std::vector<InstanceSetup>& setups() {
    static const std::vector<InstanceSetup> all = {
        {"defaults", 64, 36, GL_RGBA8, 0, {}},
        {"every layer, float target",
         160,
         90,
         GL_RGBA32F,
         1,
         {{kSparkles, 1.0f}, {kRimLight, 3.0f}, {kBloom, 3.0f}, {kLightRays, 3.0f}, {kHaloRing, 2.0f}}},
        {"odd size, round dots, galaxy", 37, 53, GL_RGBA8, 0, {{kDotShape, 1.0f}, {kPalette, 2.0f}, {kDotSize, 0.04f}}},
        {"wide, rays only", 200, 50, GL_RGBA8, 1, {{kBloom, 0.0f}, {kLightRays, 2.0f}, {kRaysX, 0.2f}, {kRaysY, 0.7f}}},
        {"tall, halo", 50, 120, GL_RGBA32F, 0, {{kHaloRing, 2.0f}, {kHaloSize, 0.3f}, {kSparkleColor, 3.0f}}},
        {"glow off, mixed, dots-only alpha",
         96,
         96,
         GL_RGBA8,
         1,
         {{kBloom, 0.0f}, {kMixOriginal, 1.0f}, {kAlpha, 1.0f}, {kGap, 0.0f}}},
        {"smallest dots, rainbow, hue",
         120,
         68,
         GL_RGBA8,
         0,
         {{kDotSize, 0.0015f}, {kPalette, 8.0f}, {kHueShift, 0.5f}, {kSparkleSize, 4.0f}}},
        {"tiny output", 8, 6, GL_RGBA32F, 1, {{kBrightness, 5.0f}, {kDotShape, 3.0f}}},
    };
    return all;
}

constexpr int kFrames = 3;
// Depends on the frame number alone: 100.0, 100.1 and 100.2 s for frames 0 to 2, the same in both
// runs.
double clockOf(int frame) { return 100.0 + 0.1 * frame; }  // the second frame steps 0.1 s

class ManyInstances : public ::testing::Test {
protected:
    void SetUp() override {
        session = reliability::openSession(GLINTARY_SEAMS_MODULE_PATH);
        ASSERT_TRUE(session);
        setClock = reliability::exported<SetClockFn>(*session, "glintaryseam_setClock");
        ASSERT_NE(setClock, nullptr);
        pictures[0] = reliability::makePicture(session->gl(), 96, 54);
        pictures[1] = reliability::makePicture(session->gl(), 40, 70);
    }
    void TearDown() override {
        if (!session) return;
        setClock(0, 0.0);
        // The textures go while the session is still open, as deleting them needs its GL context.
        for (host::InputTexture& p : pictures) p.release();
        reliability::expectNoViolations(*session);
    }

    // Returns null after recording a failure; an ASSERT cannot stand here, because it needs a
    // function that returns void. The caller has to check before it renders.
    void* create(const InstanceSetup& setup) {
        void* instance = session->instantiate(setup.width, setup.height, setup.format);
        EXPECT_NE(instance, nullptr) << setup.name << ": " << session->lastError();
        if (instance == nullptr) return nullptr;
        for (auto [index, value] : setup.values)
            EXPECT_EQ(session->plugin().setParameterFloat(instance, index, value), FF_SUCCESS) << setup.name;
        return instance;
    }

    // One frame at the fixed clock; the host framebuffer's bytes afterwards.
    std::vector<uint8_t> render(void* instance, const InstanceSetup& setup, int frame) {
        // The setter takes no instance, so the clock is set again before each frame and not just
        // once per instance.
        setClock(1, clockOf(frame));
        const FFGLTexture input = pictures[setup.picture].record();
        EXPECT_EQ(session->processFrame(instance, &input), FF_SUCCESS) << setup.name << " frame " << frame;
        host::HostFramebuffer& out = session->output(instance);
        // 8-bit frames are already bytes. Float frames are copied byte by byte, so that the later
        // == compares bit patterns: identical NaNs match, while 0.0 and -0.0 differ.
        if (setup.format == GL_RGBA8) return out.readRgba8();
        const std::vector<float> floats = out.readRgbaF();
        std::vector<uint8_t> bytes(floats.size() * sizeof(float));
        std::memcpy(bytes.data(), floats.data(), bytes.size());
        return bytes;
    }

    std::unique_ptr<host::HostSession> session;
    SetClockFn setClock = nullptr;
    host::InputTexture pictures[2];
};

// Renders in two phases: first with all instances alive and their frames mixed, then with each
// setup recreated by itself. A frame that depends on another instance's state, or on the order of
// rendering, shows up as a difference between the two.
TEST_F(ManyInstances, InterleavedFramesEqualEachInstanceRenderedAlone) {
    const std::vector<InstanceSetup>& all = setups();
    std::vector<void*> instances;
    for (const InstanceSetup& setup : all) instances.push_back(create(setup));
    // Stops here rather than pass a null instance to render().
    ASSERT_EQ(std::count(instances.begin(), instances.end(), nullptr), 0);
    reliability::expectNoViolations(*session, "creating eight instances");

    // Frames interleaved in a different order each round, as a host's layers render.
    std::vector<std::vector<std::vector<uint8_t>>> together(all.size());
    // The fixed seed gives the same orders on every run with the same standard library. Only the
    // indices are shuffled, so instances[i] still belongs to all[i].
    std::mt19937 random(3);
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int frame = 0; frame < kFrames; ++frame) {
        std::shuffle(order.begin(), order.end(), random);
        // Each round renders every instance once, so the frame pushed here lands at
        // together[i][frame] whatever place i has in the order.
        for (size_t i : order) together[i].push_back(render(instances[i], all[i], frame));
    }
    reliability::expectNoViolations(*session, "interleaved frames");
    // All must be gone before the second phase, or no instance there would be alone.
    for (void* instance : instances) EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);

    for (size_t i = 0; i < all.size(); ++i) {
        // A fresh instance starts at frame 0 like its counterpart and passes through the same
        // clock values in the same order, so any state carried from frame to frame builds up
        // alike.
        void* alone = create(all[i]);
        ASSERT_NE(alone, nullptr);
        for (int frame = 0; frame < kFrames; ++frame)
            EXPECT_TRUE(render(alone, all[i], frame) == together[i][static_cast<size_t>(frame)])
                << all[i].name << ", frame " << frame << ": differs from the frame rendered among the others";
        EXPECT_EQ(session->deinstantiate(alone), FF_SUCCESS);
    }
}

}  // namespace

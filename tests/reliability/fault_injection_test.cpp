// Faults injected on the real driver, each with the behaviour the plugin promises for it:
// - a glow target beyond the driver's texture size limit: one log line per target and attempt,
//   the frame completes without that layer, and the next frame tries again;
// - a program that does not compile: the instance lives on with transparent frames and does not
//   try again before the next GL initialisation;
// - the GL loader failing: creation answers FF_FAIL with "Ovrin: glewInit failed (%u)" in the log,
//   leaves no GL object, and a later creation tries again.
#include <gtest/gtest.h>

#include <algorithm>

#include "effect/GlintaryParameters.h"
#include "host/drivers/gl_object_census.h"
#include "host/log_sink.h"
#include "tests/reliability/reliability_support.h"

namespace {

using host::LogSink;

size_t countLines(const std::string& needle) {
    const std::vector<std::string> lines = LogSink::lines();
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
}

std::string allLines() {
    std::string text;
    for (const std::string& line : LogSink::lines()) text += "\n  " + line;
    return text;
}

bool allZero(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// Glintary's indices as a host sees them, looked up by name in the effect's table.
enum : uint32_t { kBloom = glintary::parameterIndex("Bloom"), kLightRays = glintary::parameterIndex("Light Rays") };

class GlowTargetBeyondTheLimit : public ::testing::Test {
protected:
    using SetClockFn = void (*)(int32_t, double);

    void SetUp() override {
        session = reliability::openSession(GLINTARY_SEAMS_MODULE_PATH);
        ASSERT_TRUE(session);
        setClock = reliability::exported<SetClockFn>(*session, "glintaryseam_setClock");
        ASSERT_NE(setClock, nullptr);
        setClock(1, 50.0);
        picture = reliability::makePicture(session->gl(), 64, 64);
        LogSink::clear();
    }
    void TearDown() override {
        if (!session) return;
        setClock(0, 0.0);
        picture.release();
        reliability::expectNoViolations(*session);
    }

    // A frame of the instance; the context contract holds (no GL error either) after each.
    FFResult frame(void* instance) {
        const FFGLTexture input = picture.record();
        const FFResult result = session->processFrame(instance, &input);
        reliability::expectNoViolations(*session, "frame");
        return result;
    }

    std::unique_ptr<host::HostSession> session;
    SetClockFn setClock = nullptr;
    host::InputTexture picture;
};

// An output 2 pixels wide and 8200 tall: the glow layers are at least 8 pixels wide and keep the
// output's proportions, so they would be 8 x 32800, past llvmpipe's 16384-texel limit.
TEST_F(GlowTargetBeyondTheLimit, IsLoggedPerAttemptAndTheFrameCompletesWithoutIt) {
    void* withGlow = session->instantiate(2, 8200);
    void* withoutGlow = session->instantiate(2, 8200);
    ASSERT_TRUE(withGlow && withoutGlow);
    ASSERT_EQ(session->plugin().setParameterFloat(withGlow, kLightRays, 1.0f), FF_SUCCESS);
    ASSERT_EQ(session->plugin().setParameterFloat(withoutGlow, kBloom, 0.0f), FF_SUCCESS);

    // Bloom scratch, bloom and rays target: one line each, in the frame that tried them.
    const std::string line = "Ovrin fbo incomplete 0x";
    const std::string size = "(8x32800 fmt 0x881a)";
    ASSERT_EQ(frame(withGlow), FF_SUCCESS);
    EXPECT_EQ(countLines(line), 3u) << allLines();
    EXPECT_EQ(countLines(size), 3u) << allLines();

    ASSERT_EQ(frame(withoutGlow), FF_SUCCESS);
    EXPECT_EQ(countLines(line), 3u) << "no glow, no attempt" << allLines();
    // Both were first frames at the same clock: the failed layers contribute nothing at all.
    EXPECT_TRUE(session->output(withGlow).readRgba8() == session->output(withoutGlow).readRgba8());

    ASSERT_EQ(frame(withGlow), FF_SUCCESS);
    EXPECT_EQ(countLines(line), 6u) << "the next frame tries again" << allLines();

    // Once the output is a size the driver can serve, the glow is back and nothing is logged.
    LogSink::clear();
    ASSERT_EQ(session->resize(withGlow, 64, 64), FF_SUCCESS);
    ASSERT_EQ(frame(withGlow), FF_SUCCESS);
    ASSERT_EQ(frame(withGlow), FF_SUCCESS);
    EXPECT_EQ(countLines("Ovrin"), 0u) << allLines();

    // Targets that exist and must grow past the limit fail the same way: an image of the old size
    // must not stay behind as if the new one had been made.
    ASSERT_EQ(session->resize(withGlow, 2, 8200), FF_SUCCESS);
    ASSERT_EQ(frame(withGlow), FF_SUCCESS);
    EXPECT_EQ(countLines(size), 3u) << allLines();
    ASSERT_EQ(frame(withGlow), FF_SUCCESS);
    EXPECT_EQ(countLines(size), 6u) << allLines();

    EXPECT_EQ(session->deinstantiate(withGlow), FF_SUCCESS);
    EXPECT_EQ(session->deinstantiate(withoutGlow), FF_SUCCESS);
}

TEST(ProgramThatDoesNotCompile, KeepsTheInstanceTransparentUntilTheNextGlInitialisation) {
    auto session = reliability::openSession(FAULT_MODULE_PATH);
    ASSERT_TRUE(session);
    using SetBrokenFn = void (*)(int32_t);
    using BuildCountFn = int32_t (*)();
    auto setBroken = reliability::exported<SetBrokenFn>(*session, "fault_setBrokenShader");
    auto buildCount = reliability::exported<BuildCountFn>(*session, "fault_buildCount");
    ASSERT_TRUE(setBroken && buildCount);
    host::InputTexture picture = reliability::makePicture(session->gl(), 40, 24);
    const FFGLTexture input = picture.record();
    const host::GlApi& gl = session->gl();
    LogSink::clear();

    setBroken(1);
    const int32_t buildsBefore = buildCount();
    void* broken = session->instantiate(40, 24);
    ASSERT_NE(broken, nullptr) << "a failed build still creates the instance";
    EXPECT_EQ(countLines("Ovrin shader 'passthrough-copy' (fs) compile failed: "), 1u) << allLines();
    EXPECT_EQ(countLines("Ovrin Fault Effect: GL init failed - output stays clear"), 1u) << allLines();
    EXPECT_EQ(buildCount(), buildsBefore + 1);

    setBroken(0);  // the cause is gone, but nothing builds again before the next InitGL
    for (int frame = 0; frame < 3; ++frame) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, session->output(broken).fbo());
        gl.ClearColor(1.0f, 0.0f, 1.0f, 1.0f);  // the host's earlier content
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        ASSERT_EQ(session->processFrame(broken, &input), FF_SUCCESS);
        EXPECT_TRUE(allZero(session->output(broken).readRgba8())) << "frame " << frame << " is not transparent black";
    }
    EXPECT_EQ(buildCount(), buildsBefore + 1) << "no retry before the next InitGL";

    // The next GL initialisation, of a new instance, builds and renders the picture.
    void* healthy = session->instantiate(40, 24);
    ASSERT_NE(healthy, nullptr);
    EXPECT_EQ(buildCount(), buildsBefore + 2);
    ASSERT_EQ(session->processFrame(healthy, &input), FF_SUCCESS);
    EXPECT_FALSE(allZero(session->output(healthy).readRgba8()));
    ASSERT_EQ(session->processFrame(broken, &input), FF_SUCCESS);
    EXPECT_TRUE(allZero(session->output(broken).readRgba8())) << "the failed instance keeps its state";

    EXPECT_EQ(session->deinstantiate(broken), FF_SUCCESS);
    EXPECT_EQ(session->deinstantiate(healthy), FF_SUCCESS);
    picture.release();
    reliability::expectNoViolations(*session);
}

TEST(LoaderFailure, FailsCreationOfTheRealEffectAndALaterCreationTriesAgain) {
    auto session = reliability::openSession(GLINTARY_SEAMS_MODULE_PATH);
    ASSERT_TRUE(session);
    using SetLoaderFailureFn = void (*)(uint32_t);
    auto setLoaderFailure = reliability::exported<SetLoaderFailureFn>(*session, "glintaryseam_setLoaderFailure");
    ASSERT_NE(setLoaderFailure, nullptr);
    host::drivers::GlObjectScanner scanner;
    std::string error;
    ASSERT_TRUE(scanner.load(session->context(), &error)) << error;
    const host::drivers::GlObjectCensus before = scanner.take();
    LogSink::clear();

    setLoaderFailure(4);  // GLEW_ERROR_NO_GLX_DISPLAY, as Debian's GLEW answers under EGL
    EXPECT_EQ(session->instantiate(64, 36), nullptr);
    EXPECT_EQ(countLines("Ovrin: glewInit failed (4)"), 1u) << allLines();
    EXPECT_EQ(host::drivers::newObjects(before, scanner.take()).total(), 0u);
    EXPECT_EQ(session->instantiate(64, 36), nullptr) << "still failing";
    EXPECT_EQ(countLines("Ovrin: glewInit failed (4)"), 2u) << "each creation tries the loader again";

    setLoaderFailure(0);
    LogSink::clear();
    void* instance = session->instantiate(64, 36);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(LogSink::lines().empty()) << allLines();
    host::InputTexture picture = reliability::makePicture(session->gl(), 64, 36);
    const FFGLTexture input = picture.record();
    ASSERT_EQ(session->processFrame(instance, &input), FF_SUCCESS);
    EXPECT_FALSE(allZero(session->output(instance).readRgba8())) << "the four programs built and rendered";
    EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
    picture.release();
    reliability::expectNoViolations(*session);
}

}  // namespace

// Host habits the host library can reproduce: a host that draws straight into its window
// (framebuffer 0), a host with two separate, non-shared contexts whose frames alternate, and a host
// that leaves state of its own set around its calls. Our plugin's first frame must be the same as
// when rendered alone. Built for Linux (EGL) and Windows
// (WGL, under Wine); HABITS_MODULE_PATH names our plugin.
#include "first_frame.h"

#include "host/gl_api.h"
#include "host/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kWidth = 24, kHeight = 14;

// A default framebuffer needs both sides positive; either one empty or negative is refused before
// the platform is asked, with no context made.
TEST(DefaultFramebuffer, EmptyOrNegativeSizeIsRefused) {
    const struct { int width, height; } sizes[] = {{0, 5}, {9, 0}, {-1, 5}, {9, -3}};
    for (const auto& size : sizes) {
        std::string error;
        EXPECT_EQ(host::GlContext::createWithDefaultFramebuffer(size.width, size.height, &error), nullptr)
            << size.width << "x" << size.height;
        EXPECT_NE(error.find("the size must be positive"), std::string::npos) << error;
    }
}

TEST(DefaultFramebuffer, DrawnPixelsReadBackFromFramebufferZero) {
    std::string error;
    auto context = host::GlContext::createWithDefaultFramebuffer(9, 5, &error);
    ASSERT_TRUE(context) << error;
    host::GlApi gl;
    ASSERT_TRUE(gl.load(*context, &error)) << error;
    GLint bound = -1;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // Clear the whole window, then the left 4 columns to another colour.
    gl.ClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, 4, 5);
    gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);

    host::HostFramebuffer window;
    window.wrapDefault(gl, 9, 5);
    EXPECT_EQ(window.fbo(), 0u);
    const std::vector<uint8_t> px = window.readRgba8();
    ASSERT_EQ(px.size(), 9u * 5u * 4u);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) {
            const uint8_t* p = &px[4 * (y * 9 + x)];
            const std::vector<uint8_t> expected =
                x < 4 ? std::vector<uint8_t>{255, 0, 0, 255} : std::vector<uint8_t>{51, 102, 153, 255};
            EXPECT_EQ(std::vector<uint8_t>(p, p + 4), expected) << "pixel " << x << ", " << y;
        }
    }
    window.release();  // frees nothing: framebuffer 0 belongs to the context
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

class HostHabits : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        solo = host::HostSession::open(HABITS_MODULE_PATH, &error);
        ASSERT_TRUE(solo) << error;
        ASSERT_EQ(solo->plugin().initialise(), FF_SUCCESS);
        soloFrame = host_test::renderFirstFrame(*solo, kWidth, kHeight);
        ASSERT_EQ(soloFrame.size(), size_t(kWidth) * kHeight * 4);
    }
    void TearDown() override {
        if (solo) solo->plugin().deinitialise();
    }

    std::unique_ptr<host::HostSession> solo;
    std::vector<uint8_t> soloFrame;
};

TEST_F(HostHabits, WindowSessionRendersIntoFramebufferZeroLikeItsOwnFramebuffer) {
    host::SessionOptions options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    std::string error;
    auto window = host::HostSession::open(HABITS_MODULE_PATH, &error, options);
    ASSERT_TRUE(window) << error;
    host_test::FirstFrame frame;
    ASSERT_TRUE(frame.start(*window, kWidth, kHeight));
    EXPECT_EQ(window->output(frame.instance()).fbo(), 0u);
    EXPECT_EQ(frame.render(), soloFrame);
    frame.finish();  // the context contract was checked against framebuffer 0 after every call

    EXPECT_EQ(window->instantiate(kWidth + 1, kHeight), nullptr) << "larger than the window";
    EXPECT_NE(window->lastError().find("does not fit"), std::string::npos) << window->lastError();
}

TEST_F(HostHabits, TwoSeparateContextsAlternatingEachRenderTheSoloFrame) {
    std::string error;
    auto first = host::HostSession::open(HABITS_MODULE_PATH, &error);
    ASSERT_TRUE(first) << error;
    auto second = host::HostSession::open(HABITS_MODULE_PATH, &error);
    ASSERT_TRUE(second) << error;
    // Instances and frames alternate between the contexts; each call makes its own current.
    host_test::FirstFrame a, b;
    ASSERT_TRUE(a.start(*first, kWidth, kHeight));
    ASSERT_TRUE(b.start(*second, kWidth, kHeight));
    const std::vector<uint8_t> frameA = a.render();
    const std::vector<uint8_t> frameB = b.render();
    EXPECT_EQ(frameA, soloFrame);
    EXPECT_EQ(frameB, soloFrame);
    b.finish();
    a.finish();
}

// One row per kind of state a host leaves set, and one with all of them: around instantiate (18),
// resize (23), the frame (17) and deinstantiate (19). The first frame equals the clean host's
// within 1/255, and the contract check after every call passes (FirstFrame::finish).
struct DirtyRow {
    std::string name;
    std::vector<host::Leftover> kinds;
};

std::vector<DirtyRow> dirtyRows() {
    std::vector<DirtyRow> rows;
    for (host::Leftover kind : host::allLeftovers()) rows.push_back({host::leftoverName(kind), {kind}});
    rows.push_back({"all", host::allLeftovers()});
    return rows;
}

void PrintTo(const DirtyRow& row, std::ostream* out) { *out << row.name; }

class DirtyState : public ::testing::TestWithParam<DirtyRow> {};

TEST_P(DirtyState, FirstFrameEqualsTheCleanHostsAndTheContractHolds) {
    constexpr int kDirtyWidth = 160, kDirtyHeight = 90;  // hosts' leftovers showed plainly at this size
    std::string error;
    auto session = host::HostSession::open(HABITS_MODULE_PATH, &error);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(session->plugin().initialise(), FF_SUCCESS);
    const std::vector<uint8_t> clean = host_test::renderFirstFrame(*session, kDirtyWidth, kDirtyHeight);
    ASSERT_FALSE(clean.empty());

    session->leaveStateBehind(GetParam().kinds);
    host_test::FirstFrame frame;
    ASSERT_TRUE(frame.start(*session, kDirtyWidth, kDirtyHeight));
    EXPECT_EQ(session->resize(frame.instance(), kDirtyWidth, kDirtyHeight), FF_SUCCESS);
    const std::vector<uint8_t> dirty = frame.render();
    frame.finish();  // the contract was checked after instantiate, the frame and deinstantiate
    ASSERT_EQ(dirty.size(), clean.size());
    int largest = 0;
    for (size_t i = 0; i < dirty.size(); ++i) largest = std::max(largest, std::abs(int(dirty[i]) - int(clean[i])));
    EXPECT_LE(largest, 1) << "under " << host::leftoverName(GetParam().kinds[0]) << ", of 255";
    session->leaveStateBehind({});
    session->plugin().deinitialise();
}

INSTANTIATE_TEST_SUITE_P(HostLeftovers, DirtyState, ::testing::ValuesIn(dirtyRows()),
                         [](const ::testing::TestParamInfo<DirtyRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace

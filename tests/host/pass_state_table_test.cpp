// The pass-state table (ffgl/FFGLPassState.h), row by row, against real modules: under each row's
// state changed by the host (host/host_leftovers.h), a fullscreen pass without the guard (the copy
// effect that puts back what the host left before it draws) draws another picture than for a clean
// host, so the row belongs in the table; and our plugin, which sets every row before it draws, draws
// the clean host's first frame within 1/255 and hands the context back as the contract says.
#include "first_frame.h"

#include "ffgl/FFGLPassState.h"
#include "host/host_leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 160, kHeight = 90;           // the output
constexpr int kInputWidth = 96, kInputHeight = 54;  // smaller, so that a sampler's filter shows
constexpr int kSamePicture = 1;                     // of 255: one step of rounding

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 255;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// The first frame of a fresh instance of `module`, the host leaving `kinds` set around every call.
std::vector<uint8_t> firstFrame(const char* module, const std::vector<host::Leftover>& kinds) {
    std::string error;
    std::unique_ptr<host::HostSession> session = host::HostSession::open(module, &error);
    EXPECT_TRUE(session) << error;
    if (!session) return {};
    EXPECT_EQ(session->plugin().initialise(), FF_SUCCESS);
    session->leaveStateBehind(kinds);
    host_test::FirstFrame frame;
    std::vector<uint8_t> pixels;
    if (frame.start(*session, kWidth, kHeight, kInputWidth, kInputHeight)) pixels = frame.render();
    frame.finish();  // the contract was checked after instantiate, the frame and deinstantiate
    session->leaveStateBehind({});
    session->plugin().deinitialise();
    return pixels;
}

class PassStateTable : public ::testing::TestWithParam<size_t> {};

TEST_P(PassStateTable, RowChangesAnUnguardedPassAndNotOurPlugin) {
    const ffgl::PassState& row = ffgl::kPassStates[GetParam()];
    host::Leftover kind;
    ASSERT_TRUE(host::leftoverOf(GetParam(), &kind)) << row.name << ": no host leftover changes this row";

    const std::vector<uint8_t> unguardedClean = firstFrame(UNGUARDED_PASS_MODULE, {});
    const std::vector<uint8_t> unguarded = firstFrame(UNGUARDED_PASS_MODULE, {kind});
    ASSERT_FALSE(unguardedClean.empty());
    EXPECT_GT(largestDifference(unguarded, unguardedClean), kSamePicture)
        << row.name << " (" << host::leftoverDescription(kind)
        << ") changes nothing a fullscreen pass draws: the row leaves the table";

    const std::vector<uint8_t> clean = firstFrame(PASS_STATE_PLUGIN, {});
    const std::vector<uint8_t> dirty = firstFrame(PASS_STATE_PLUGIN, {kind});
    ASSERT_FALSE(clean.empty());
    EXPECT_LE(largestDifference(dirty, clean), kSamePicture) << "our plugin under " << row.name << ", of 255";
}

INSTANTIATE_TEST_SUITE_P(Rows, PassStateTable, ::testing::Range<size_t>(0, ffgl::kPassStateCount),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = ffgl::kPassStates[info.param].name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace

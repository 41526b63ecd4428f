// fx::format and the host log line, in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"
#include "framework/Format.h"
#include "log/Log.h"

extern "C" void SetLogCallback(FFLogFn log);

namespace {

// The callback is a plain function without a user argument, so the lines have to be collected in a
// global. Each line is copied, so the pointer need not stay valid after the call.
std::vector<std::string> gLines;
void collect(const char* line) { gLines.emplace_back(line); }

class HostLog : public ::testing::Test {
protected:
    void SetUp() override {
        gLines.clear();
        SetLogCallback(collect);
    }
    // Without this, log lines of later tests in the same process would still be added to gLines.
    void TearDown() override { SetLogCallback(nullptr); }
};

TEST(Format, ShortAndLongResults) {
    EXPECT_EQ(fx::format("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(fx::format("%s", ""), "");
    std::string big(5000, 'q');
    std::string formatted = fx::format("<%s>", big.c_str());  // needs the second, exact-size pass
    EXPECT_EQ(formatted.size(), 5002u);
    EXPECT_EQ(formatted, "<" + big + ">");
    std::string edge(2047, 'e');  // exactly fills the local buffer with its terminator
    EXPECT_EQ(fx::format("%s", edge.c_str()), edge);
}

TEST_F(HostLog, LineReachesTheInstalledCallbackUnchanged) {
    fx::logf("Ovrin shader '%s' (%s) compile failed: %s", "p", "vs", "oops");
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0], "Ovrin shader 'p' (vs) compile failed: oops");
}

// The prefix has 31 characters, so the full message would be 2031 long. The cut takes the excess
// from the end: the prefix survives whole, followed by 992 of the 2000 letters.
TEST_F(HostLog, LongLineIsCutTo1023Characters) {
    std::string info(2000, 'i');
    fx::logf("Ovrin program '%s' link failed: %s", "p", info.c_str());
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0].size(), 1023u);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(gLines[0].rfind("Ovrin program 'p' link failed: ", 0), 0u);
}

TEST_F(HostLog, RemovedCallbackGetsNothing) {
    SetLogCallback(nullptr);
    fx::logf("Ovrin: glewInit failed (%u)", 4u);
    EXPECT_TRUE(gLines.empty());
    SetLogCallback(collect);  // replacing works at any time
    fx::logf("Ovrin: glewInit failed (%u)", 4u);
    EXPECT_EQ(gLines.size(), 1u);
}

}  // namespace

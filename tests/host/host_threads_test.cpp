// Two host threads, each with its own context and its own instances, rendering our plugin at the
// same time: no crash, and each first frame equals the solo render. Its own program, so that the
// ThreadSanitizer run (scripts/test.sh) builds only this, the host library and the module.
#include "first_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kWidth = 24, kHeight = 14;

TEST(HostThreads, TwoThreadsWithTheirOwnContextsEachRenderTheSoloFrame) {
    std::string error;
    auto solo = host::HostSession::open(HABITS_MODULE_PATH, &error);
    ASSERT_TRUE(solo) << error;
    ASSERT_EQ(solo->plugin().initialise(), FF_SUCCESS);  // once, on the host's main thread

    // The threads create the module's first instances: they are the ones that load its GL entry points.
    constexpr int kThreads = 2;
    std::vector<uint8_t> frames[kThreads];
    std::atomic<int> ready{0};
    auto renderOnThisThread = [&](int index) {
        std::string why;
        auto session = host::HostSession::open(HABITS_MODULE_PATH, &why);  // loads the module and creates a context
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();  // both create instances at once
        ASSERT_TRUE(session) << why;
        frames[index] = host_test::renderFirstFrame(*session, kWidth, kHeight);
    };
    std::thread threads[kThreads] = {std::thread(renderOnThisThread, 0), std::thread(renderOnThisThread, 1)};
    for (std::thread& thread : threads) thread.join();

    const std::vector<uint8_t> soloFrame = host_test::renderFirstFrame(*solo, kWidth, kHeight);
    ASSERT_EQ(soloFrame.size(), size_t(kWidth) * kHeight * 4);
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(frames[i], soloFrame) << "thread " << i;
    EXPECT_EQ(solo->plugin().deinitialise(), FF_SUCCESS);
}

}  // namespace

// The live window's MIDI and OSC libraries as the Windows build compiles them from Debian's rtmidi and
// liblo source packages (cmake/GlintaryDeps.cmake): RtMidi on its WinMM API, liblo with its server
// thread. Under Wine: Wine offers no MIDI devices, so RtMidi is checked to open, count and report
// errors as RtMidi errors; liblo really receives a message sent over the loopback interface.
#include <gtest/gtest.h>

#include <RtMidi.h>
#include <lo/lo.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

TEST(RtMidiWinMm, IsTheOnlyCompiledApi) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    EXPECT_EQ(apis, std::vector<RtMidi::Api>{RtMidi::WINDOWS_MM});
}

TEST(RtMidiWinMm, InputOpensCountsItsPortsAndReportsABadPortAsAnRtMidiError) {
    RtMidiIn in(RtMidi::WINDOWS_MM, "Glintary test");
    EXPECT_EQ(in.getCurrentApi(), RtMidi::WINDOWS_MM);
    const unsigned int ports = in.getPortCount();  // 0 under Wine
    RecordProperty("ports", static_cast<int>(ports));
    for (unsigned int port = 0; port < ports; ++port) EXPECT_FALSE(in.getPortName(port).empty()) << port;

    // One past the last port is never there, whatever the machine has: winmm's answer comes back
    // as an RtMidi error, thrown, or handed to the error callback when one is set.
    const RtMidiError::Type expected = ports == 0 ? RtMidiError::NO_DEVICES_FOUND : RtMidiError::INVALID_PARAMETER;
    try {
        in.openPort(ports);
        ADD_FAILURE() << "opening port " << ports << " of " << ports << " did not fail";
    } catch (const RtMidiError& error) {
        EXPECT_EQ(error.getType(), expected) << error.getMessage();
    }
    struct Reported {
        int count = 0;
        RtMidiError::Type type = RtMidiError::UNSPECIFIED;
    } reported;
    in.setErrorCallback(
        [](RtMidiError::Type type, const std::string&, void* data) {
            auto* r = static_cast<Reported*>(data);
            ++r->count;
            r->type = type;
        },
        &reported);
    in.openPort(ports);
    EXPECT_EQ(reported.count, 1);
    EXPECT_EQ(reported.type, expected);
    EXPECT_FALSE(in.isPortOpen());
}

// What the server thread received, handed to the test's thread.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    bool received = false;
    int number = 0;
    std::string text;
    float value = 0.0f;
};

int receive(const char*, const char*, lo_arg** argv, int, lo_message, void* data) {
    auto* inbox = static_cast<Inbox*>(data);
    {
        std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->received = true;
        inbox->number = argv[0]->i;
        inbox->text = &argv[1]->s;
        inbox->value = argv[2]->f;
    }
    inbox->arrived.notify_one();
    return 0;
}

std::string lastOscError;
void recordOscError(int number, const char* message, const char* where) {
    lastOscError = std::to_string(number) + " " + (message ? message : "") + " in " + (where ? where : "?");
}

TEST(LibloServerThread, ReceivesAMessageSentOverLoopback) {
    // No port given: liblo picks a free one.
    lo_server_thread server = lo_server_thread_new(nullptr, recordOscError);
    ASSERT_NE(server, nullptr) << lastOscError;
    Inbox inbox;
    ASSERT_NE(lo_server_thread_add_method(server, "/glintary/test", "isf", receive, &inbox), nullptr);
    ASSERT_EQ(lo_server_thread_start(server), 0) << lastOscError;
    const int port = lo_server_thread_get_port(server);
    ASSERT_GT(port, 0);

    lo_address to = lo_address_new("127.0.0.1", std::to_string(port).c_str());
    ASSERT_NE(to, nullptr);
    EXPECT_GT(lo_send(to, "/glintary/test", "isf", 42, "glint", 0.25f), 0) << lo_address_errstr(to);
    {
        std::unique_lock<std::mutex> lock(inbox.mutex);
        // The limit only ends a broken run; a working one returns as soon as the message is in.
        EXPECT_TRUE(inbox.arrived.wait_for(lock, std::chrono::seconds(60), [&] { return inbox.received; }))
            << lastOscError;
        EXPECT_EQ(inbox.number, 42);
        EXPECT_EQ(inbox.text, "glint");
        EXPECT_EQ(inbox.value, 0.25f);
    }
    lo_address_free(to);
    lo_server_thread_free(server);  // stops the thread first
    EXPECT_EQ(lastOscError, "");
}

}  // namespace

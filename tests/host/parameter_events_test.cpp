// Parameters that change while an instance runs, as hosts follow them: the events polled with code
// 46, the instance's own answers to the queries they name, the thumbnail asked in two steps, and a
// buffer parameter filled element by element (code 37) the way a host sends an audio spectrum.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/parameter_events.h"
#include "tests/host/host_kinds_support.h"
#include "tests/plugins/host_kinds/band_code.h"

namespace {

using host_kinds_support::expectNoViolations;
using host_kinds_support::openSession;
using host_kinds_support::readBands;

// The tests follow a running instance through its changes: a parameter is set or a frame drawn,
// the pending events are polled, and the instance is asked again about what they name. Drawn
// results come back through readBands, which reads numbers out of the instance's framebuffer.
// Polling consumes events, so the order of polls and changes matters within a test. Tests with an
// instance deinstantiate it before deinitialising the module and check the violations last. The
// values here are the parameter indices of the changing module.
enum ChangingParam : uint32_t { kMode, kDetail, kAmount, kPalette, kFrames };

std::map<uint32_t, uint64_t> flagsByParameter(const std::vector<FFParameterEvent>& events) {
    std::map<uint32_t, uint64_t> flags;
    for (const FFParameterEvent& e : events) flags[e.ParameterNumber] = e.eventFlags;
    return flags;
}

// A null instance asks the module for its declared elements, any other asks that instance for its
// current ones. A null name becomes "(null)", because building a std::string from a null pointer
// is undefined.
std::vector<std::string> elementNames(host::PluginModule& plugin, uint32_t index, void* instance) {
    std::vector<std::string> names;
    for (uint32_t e = 0; e < plugin.numElements(index, instance); ++e) {
        const char* name = plugin.elementName(index, e, instance);
        names.push_back(name != nullptr ? name : "(null)");
    }
    return names;
}

TEST(ParameterEvents, AChangeRaisesItsEventAndTheInstanceAnswersTheNewState) {
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_CHANGING);
    ASSERT_TRUE(session);
    host::PluginModule& plugin = session->plugin();
    ASSERT_EQ(plugin.initialise(), FF_SUCCESS);
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    host::ParameterEventPoller poller;
    EXPECT_TRUE(poller.poll(plugin, instance).empty()) << "the defaults applied at instantiation raise nothing";

    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    // Two frames counted: one value event, the flags merged, and the value reads back.
    EXPECT_EQ(flagsByParameter(poller.poll(plugin, instance)),
              (std::map<uint32_t, uint64_t>{{kFrames, FF_EVENT_FLAG_VALUE}}));
    EXPECT_EQ(ffToFloat(plugin.getParameter(instance, kFrames)), 2.0f);
    EXPECT_TRUE(poller.poll(plugin, instance).empty()) << "events are handed once";

    ASSERT_EQ(plugin.setParameterFloat(instance, kMode, 1.0f), FF_SUCCESS);
    EXPECT_EQ(flagsByParameter(poller.poll(plugin, instance)),
              (std::map<uint32_t, uint64_t>{{kDetail, FF_EVENT_FLAG_VISIBILITY},
                                            {kAmount, FF_EVENT_FLAG_DISPLAY_NAME},
                                            {kPalette, FF_EVENT_FLAG_ELEMENTS}}));
    // The instance answers its new state; the module's declared records stay as they were.
    struct Answer {
        const char* what;
        void* asked;
        uint32_t detailVisible;
        std::string amountName;
        std::vector<std::string> palette;
        uint32_t separatorBefore;
    };
    for (const Answer& a : {Answer{"instance", instance, FF_TRUE, "Amount (wild)", {"Red", "Orange", "Yellow"}, 2},
                            Answer{"module", nullptr, FF_FALSE, "Amount (calm)", {"Blue", "Green"}, 1}}) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(plugin.parameterVisibility(kDetail, a.asked), a.detailVisible);
        EXPECT_EQ(plugin.parameterDisplayName(kAmount, a.asked), a.amountName);
        EXPECT_EQ(elementNames(plugin, kPalette, a.asked), a.palette);
        ASSERT_EQ(plugin.numElementSeparators(kPalette, a.asked), 1u);
        EXPECT_EQ(plugin.elementSeparator(kPalette, 0, a.asked).UIntValue, a.separatorBefore);
    }
    EXPECT_EQ(plugin.parameterDisplayName(kDetail), "") << "no separate display name: FF_FAIL";
    EXPECT_EQ(plugin.parameterGroup(kPalette), "Look");

    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    EXPECT_EQ(readBands(*session, instance, band_code::changing::kBands), (std::vector<uint32_t>{1000, 0, 3}));
    session->deinstantiate(instance);
    plugin.deinitialise();
    expectNoViolations(*session);
}

TEST(ParameterEvents, ThePollerTakesEveryPendingEventFromAModuleThatHandsThemInRounds) {
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_CHANGING);
    ASSERT_TRUE(session);
    host::PluginModule& plugin = session->plugin();
    ASSERT_EQ(plugin.initialise(), FF_SUCCESS);
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    // Queues three events: visibility of kDetail, display name of kAmount, elements of kPalette.
    ASSERT_EQ(plugin.setParameterFloat(instance, kMode, 1.0f), FF_SUCCESS);
    // A host array of one record: the module hands one event a call and keeps the rest.
    FFParameterEvent one{};
    // The count works both ways: it goes in as the room in the array and comes back as the number
    // of events written.
    FFParameterEvents record{1, &one};
    ASSERT_EQ(plugin.parameterEvents(instance, &record), FF_SUCCESS);
    EXPECT_EQ(record.numEvents, 1u);
    EXPECT_EQ(one.ParameterNumber, kDetail);
    host::ParameterEventPoller poller;
    // Three events were queued and one was taken by hand, so two remain for the poller.
    EXPECT_EQ(poller.poll(plugin, instance).size(), 2u) << "the display name and the elements were still pending";
    // With the queue empty, a record with no room and no array is still a valid question and is
    // answered with zero events.
    FFParameterEvents none{0, nullptr};
    EXPECT_EQ(plugin.parameterEvents(instance, &none), FF_SUCCESS);
    EXPECT_EQ(none.numEvents, 0u);
    session->deinstantiate(instance);
    plugin.deinitialise();
    expectNoViolations(*session);
}

// The event record as the interface lays it out, read from raw bytes: 16 bytes a record, the
// parameter as 4 bytes at offset 0, the flags as 8 bytes at offset 8 (numbers of the interface,
// not of our struct).
constexpr std::size_t kEventRecordBytes = 16;
constexpr std::size_t kEventFlagsOffset = 8;

struct RawEvent {
    uint32_t parameter;
    uint64_t flags;
};

RawEvent rawEventAt(const std::vector<unsigned char>& bytes, std::size_t record) {
    RawEvent e{};
    std::memcpy(&e.parameter, bytes.data() + record * kEventRecordBytes, sizeof e.parameter);
    std::memcpy(&e.flags, bytes.data() + record * kEventRecordBytes + kEventFlagsOffset, sizeof e.flags);
    return e;
}

// Our layer writes what a host of the interface reads: records at a 16-byte stride, flags at offset
// 8, and nothing past the count it was given.
TEST(ParameterEvents, OurLayerWritesSixteenByteRecordsWithTheFlagsAtOffsetEight) {
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_CHANGING);
    ASSERT_TRUE(session);
    host::PluginModule& plugin = session->plugin();
    ASSERT_EQ(plugin.initialise(), FF_SUCCESS);
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(plugin.setParameterFloat(instance, kMode, 1.0f), FF_SUCCESS);
    constexpr unsigned char kGuard = 0xA5;
    std::vector<unsigned char> bytes(4 * kEventRecordBytes, kGuard);
    FFParameterEvents record{2, reinterpret_cast<FFParameterEvent*>(bytes.data())};
    ASSERT_EQ(plugin.parameterEvents(instance, &record), FF_SUCCESS);
    ASSERT_EQ(record.numEvents, 2u);
    EXPECT_EQ(rawEventAt(bytes, 0).parameter, uint32_t(kDetail));
    EXPECT_EQ(rawEventAt(bytes, 0).flags, 0x01u) << "visibility";
    EXPECT_EQ(rawEventAt(bytes, 1).parameter, uint32_t(kAmount));
    EXPECT_EQ(rawEventAt(bytes, 1).flags, 0x02u) << "display name";
    for (std::size_t b = 2 * kEventRecordBytes; b < bytes.size(); ++b)
        ASSERT_EQ(bytes[b], kGuard) << "byte " << b << " past the 2 records given";
    session->deinstantiate(instance);
    plugin.deinitialise();
    expectNoViolations(*session);
}

// A module that shares nothing with our layer (tests/validate/fixtures/raw_interface_source.c)
// writes 40 display-name events at a 16-byte stride at an instance's first poll: the poller reads
// each parameter once with its flag, within its array (a record of another size overruns it,
// which the sanitizer tree reports, and misreads the parameters), and the instance then names them.
TEST(ParameterEvents, ThePollerReadsTheEventsOfAModuleWrittenFromTheInterfaceAlone) {
    std::unique_ptr<host::HostSession> session = openSession(RAW_INTERFACE_MODULE);
    ASSERT_TRUE(session);
    host::PluginModule& plugin = session->plugin();
    ASSERT_EQ(plugin.initialise(), FF_SUCCESS);
    ASSERT_EQ(plugin.numParameters(), 40u);
    EXPECT_EQ(plugin.parameterDisplayName(0), "") << "display names come only through an instance";
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr);
    host::ParameterEventPoller poller;
    std::map<uint32_t, uint64_t> expected;
    for (uint32_t i = 0; i < 40; ++i) expected[i] = 0x02;  // display name
    const std::vector<FFParameterEvent>& events = poller.poll(plugin, instance);
    EXPECT_EQ(events.size(), 40u);
    EXPECT_EQ(flagsByParameter(events), expected);
    EXPECT_EQ(plugin.parameterDisplayName(0, instance), "Shown 01");
    EXPECT_EQ(plugin.parameterDisplayName(39, instance), "Shown 40");
    EXPECT_TRUE(poller.poll(plugin, instance).empty()) << "events are handed once";
    session->deinstantiate(instance);
    plugin.deinitialise();
    expectNoViolations(*session);
}

TEST(Thumbnail, IsAskedForItsSizeFirstAndFillsOnlyABufferOfThatSize) {
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_CHANGING);
    ASSERT_TRUE(session);
    host::PluginModule& plugin = session->plugin();
    FFGetThumbnail record{0, 0, nullptr};
    ASSERT_EQ(plugin.thumbnail(&record), FF_SUCCESS);
    ASSERT_EQ(record.width, 4u);
    ASSERT_EQ(record.height, 2u);
    std::vector<uint32_t> pixels(4 * 2, 7);
    FFGetThumbnail wrong{2, 2, pixels.data()};
    EXPECT_EQ(plugin.thumbnail(&wrong), FF_FAIL) << "a buffer sized otherwise is not written";
    EXPECT_EQ(pixels[0], 7u);
    record.rgbaPixelBuffer = pixels.data();
    ASSERT_EQ(plugin.thumbnail(&record), FF_SUCCESS);
    // Pixels are 0xRRGGBBAA words in the machine's byte order: the module's own words come back.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu, 0x000000FFu,
                                             0x808080FFu, 0xFFFFFF80u, 0x00000000u}));

    std::unique_ptr<host::HostSession> without = openSession(HOST_TEST_SOURCE);
    ASSERT_TRUE(without);
    FFGetThumbnail none{9, 9, nullptr};
    EXPECT_EQ(without->plugin().thumbnail(&none), FF_FAIL);
    EXPECT_EQ(none.width, 0u);
}

TEST(BufferParameter, TheHostsSpectrumReachesTheModuleElementByElement) {
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_SPECTRUM);
    ASSERT_TRUE(session);
    host::PluginModule& plugin = session->plugin();
    ASSERT_EQ(plugin.initialise(), FF_SUCCESS);
    EXPECT_EQ(plugin.parameterType(0), FF_TYPE_BUFFER);
    EXPECT_EQ(plugin.parameterUsage(0), FF_USAGE_FFT);
    ASSERT_EQ(plugin.numElements(0), band_code::spectrum::kBins);
    void* instance = session->instantiate(32, 18);
    ASSERT_NE(instance, nullptr) << "a buffer parameter has no single default to apply";
    // One bin stands out: 21 gets 0.93 and the others 0.01, so a value stored under the wrong
    // index would change the bands read below.
    for (uint32_t k = 0; k < band_code::spectrum::kBins; ++k)
        ASSERT_EQ(plugin.setElementValue(instance, 0, k, k == 21 ? 0.93f : 0.01f), FF_SUCCESS);
    // Valid elements are 0 to kBins - 1, so this index is one past the end. It must be refused
    // without disturbing the stored values, which the next frame shows.
    EXPECT_EQ(plugin.setElementValue(instance, 0, band_code::spectrum::kBins, 1.0f), FF_FAIL);
    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    // The bands report bin 21, its value in thousandths (0.93 gives 930) and the number of bins.
    EXPECT_EQ(readBands(*session, instance, band_code::spectrum::kBands),
              (std::vector<uint32_t>{21, 930, band_code::spectrum::kBins}));
    session->deinstantiate(instance);
    plugin.deinitialise();
    expectNoViolations(*session);
}

}  // namespace

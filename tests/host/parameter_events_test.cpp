// Parameters that change while an instance runs, as hosts follow them: the events polled with code
// 46, the instance's own answers to the queries they name, the thumbnail asked in two steps, and a
// buffer parameter filled element by element (code 37) the way a host sends an audio spectrum.
#include <gtest/gtest.h>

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

// Keyed by parameter, so the order of arrival does not affect a comparison. If a parameter occurs
// twice, the flags of its later event remain.
std::map<uint32_t, uint32_t> flagsByParameter(const std::vector<FFParameterEvent>& events) {
    std::map<uint32_t, uint32_t> flags;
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
    // This poll also sets the baseline: what is polled later comes from the frames and changes
    // below.
    EXPECT_TRUE(poller.poll(plugin, instance).empty()) << "the defaults applied at instantiation raise nothing";

    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    ASSERT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
    // Two frames counted: one value event, the flags merged, and the value reads back.
    EXPECT_EQ(flagsByParameter(poller.poll(plugin, instance)),
              (std::map<uint32_t, uint32_t>{{kFrames, FF_EVENT_FLAG_VALUE}}));
    // The event says only that the value changed; the new value, 2 after two frames, has to be
    // queried.
    EXPECT_EQ(ffToFloat(plugin.getParameter(instance, kFrames)), 2.0f);
    EXPECT_TRUE(poller.poll(plugin, instance).empty()) << "events are handed once";

    ASSERT_EQ(plugin.setParameterFloat(instance, kMode, 1.0f), FF_SUCCESS);
    // The changed mode raises no event for itself, only for the three parameters whose visibility,
    // name or elements depend on it.
    EXPECT_EQ(flagsByParameter(poller.poll(plugin, instance)),
              (std::map<uint32_t, uint32_t>{{kDetail, FF_EVENT_FLAG_VISIBILITY},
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
    // The same queries run twice, with the instance and with null. After the mode change the
    // instance has three colours with its separator before element 2, while the module still
    // declares two colours with the separator before element 1.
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

    // The target still holds the frame drawn before the mode change, so a new one is needed before
    // reading the bands.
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

TEST(Thumbnail, IsAskedForItsSizeFirstAndFillsOnlyABufferOfThatSize) {
    std::unique_ptr<host::HostSession> session = openSession(HOST_TEST_CHANGING);
    ASSERT_TRUE(session);
    host::PluginModule& plugin = session->plugin();
    // Neither initialise nor an instance is needed for this query. A null buffer asks for the size
    // only, which comes back in the record as 4 x 2.
    FFGetThumbnail record{0, 0, nullptr};
    ASSERT_EQ(plugin.thumbnail(&record), FF_SUCCESS);
    ASSERT_EQ(record.width, 4u);
    ASSERT_EQ(record.height, 2u);
    // 32 bytes of RGBA, preset to 7 so that any write to the first byte by the refused call would
    // show.
    std::vector<uint8_t> pixels(4 * 2 * 4, 7);
    FFGetThumbnail wrong{2, 2, pixels.data()};
    EXPECT_EQ(plugin.thumbnail(&wrong), FF_FAIL) << "a buffer sized otherwise is not written";
    EXPECT_EQ(pixels[0], 7);
    // The record still holds the 4 x 2 from the first call, so only the buffer has to be added.
    record.rgbaPixelBuffer = pixels.data();
    ASSERT_EQ(plugin.thumbnail(&record), FF_SUCCESS);
    // The first two pixels are opaque red and opaque green.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8),
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));

    std::unique_ptr<host::HostSession> without = openSession(HOST_TEST_SOURCE);
    ASSERT_TRUE(without);
    // Starts at 9 so that the zero width afterwards proves the failed call cleared it.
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

// The output window's monitor, chosen from a given list of monitors, and where the picture sits on
// it.
#include "monitor_choice.h"

#include <gtest/gtest.h>

namespace {

using live::MonitorDescription;
using live::PixelRect;

// A laptop's panel (the primary, listed first) and a projector to its right.
const std::vector<MonitorDescription> kTwo{{"eDP-1", 0, 0, 1920, 1200}, {"HDMI-1", 1920, 0, 1280, 720}};

// The number counts from one and the index from zero, so number 2 picks index 1. The text in says
// is compared only when index is -1, which is why the cases with a pick leave it empty.
struct PickCase {
    const char* name;
    std::vector<MonitorDescription> monitors;
    int number;        // --output-monitor
    int index;         // the pick; -1 for none
    const char* says;  // in the error when there is none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PickCase. Without it a failure would print the parameter as raw bytes instead of the case's
// name.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickMonitorTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickMonitorTest, CountsFromOneAndSaysWhatThereIsWhenOutOfRange) {
    const PickCase& c = GetParam();
    const live::MonitorPick pick = live::pickMonitor(c.monitors, c.number);
    EXPECT_EQ(pick.index, c.index);
    if (c.index >= 0) {
        // A pick and an error exclude each other: a valid index comes with an empty error.
        EXPECT_EQ(pick.error, "");
    } else {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(pick.error.rfind("no output window: ", 0), 0u) << pick.error;
        // A fragment is enough here, so each case quotes just the part of the message it is about.
        EXPECT_NE(pick.error.find(c.says), std::string::npos) << pick.error;
    }
}

// The last argument makes each case's name part of its test's name, so names must be unique within
// the list and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lists, PickMonitorTest,
                         ::testing::Values(PickCase{"ThePrimaryIsOne", kTwo, 1, 0, ""},
                                           PickCase{"TheProjectorIsTwo", kTwo, 2, 1, ""},
                                           PickCase{"OnePastTheEnd", kTwo, 3, -1,
                                                    "there is no monitor 3; the window system reports 2 (1: eDP-1 "
                                                    "1920x1200 at 0,0, 2: HDMI-1 1280x720 at 1920,0)"},
                                           PickCase{"ZeroIsNoMonitor", kTwo, 0, -1, "there is no monitor 0"},
                                           PickCase{"TheProjectorUnplugged", {kTwo[0]}, 2, -1, "reports 1 (1: eDP-1"},
                                           PickCase{"NoMonitorAtAll", {}, 1, -1, "the window system reports none"}),
                         [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

struct ReopenCase {
    const char* name;
    std::vector<MonitorDescription> monitors;
    std::optional<MonitorDescription> chosenLast;
    int index;
};

void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

class MonitorToReopenTest : public ::testing::TestWithParam<ReopenCase> {};

// With nothing chosen, kTwo gives its last entry, index 1. With only the panel left the last entry
// is the primary itself, index 0, and an empty list gives -1 even when a monitor was chosen
// before.
TEST_P(MonitorToReopenTest, IsTheOneChosenLastWhileItIsThereElseTheLastListed) {
    EXPECT_EQ(live::monitorToReopen(GetParam().monitors, GetParam().chosenLast), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MonitorToReopenTest,
    ::testing::Values(ReopenCase{"NoneChosenTakesTheOneThatIsNotThePrimary", kTwo, std::nullopt, 1},
                      ReopenCase{"ThePrimaryChosenLast", kTwo, kTwo[0], 0},
                      // Plugged in again at another mode: the same monitor, at the same place.
                      ReopenCase{"ChosenMonitorAtAnotherMode", kTwo, MonitorDescription{"eDP-1", 0, 0, 1280, 800}, 0},
                      ReopenCase{"ChosenMonitorGone", {kTwo[0]}, kTwo[1], 0},
                      // Two projectors of one model have one name; the place tells them apart.
                      ReopenCase{
                          "SameNameElsewhereIsAnotherMonitor", {kTwo[0], {"HDMI-1", 3200, 0, 1280, 720}}, kTwo[1], 1},
                      ReopenCase{"NoMonitorAtAll", {}, kTwo[1], -1}),
    [](const ::testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

// Cases are filled in by position: the picture's size first, then the area's. The x and y of fit
// count from the area's top left corner.
struct FitCase {
    const char* name;
    int pictureWidth, pictureHeight, areaWidth, areaHeight;
    PixelRect fit;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitKeepingAspectTest : public ::testing::TestWithParam<FitCase> {};

// The smaller of the two ratios sets the scale. For 3840x2160 in 1280x800 the width's 1/3 is below
// the height's 0.37, so the picture becomes 1280x720, and half of the 80 spare rows puts y at 40.
TEST_P(FitKeepingAspectTest, CentresTheLargestPictureThatFits) {
    const FitCase& c = GetParam();
    const PixelRect r = live::fitKeepingAspect(c.pictureWidth, c.pictureHeight, c.areaWidth, c.areaHeight);
    EXPECT_EQ(r.x, c.fit.x);
    EXPECT_EQ(r.y, c.fit.y);
    EXPECT_EQ(r.width, c.fit.width);
    EXPECT_EQ(r.height, c.fit.height);
}

// Spare pixels are halved rounding down: one spare column gives x 0. The 1x10000 picture scales to
// 0.08 columns, is held at 1, and sits at (1280 - 1) / 2 = 639. That minimum does not apply to an
// empty area, where the result is all zeros.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FitKeepingAspectTest,
    ::testing::Values(FitCase{"SameProportionsFillTheArea", 640, 360, 1920, 1080, {0, 0, 1920, 1080}},
                      FitCase{"WiderPictureGetsBarsAboveAndBelow", 1280, 720, 1280, 800, {0, 40, 1280, 720}},
                      FitCase{"TallerPictureGetsBarsLeftAndRight", 720, 800, 1280, 800, {280, 0, 720, 800}},
                      FitCase{"LargerPictureIsShrunk", 3840, 2160, 1280, 800, {0, 40, 1280, 720}},
                      // 1366 * 9 / 16 = 768.375 rows round to 768.
                      FitCase{"OddWidthRoundsToWholePixels", 1920, 1080, 1366, 1024, {0, 128, 1366, 768}},
                      FitCase{"OddRoomLeavesTheExtraPixelRightOfThePicture", 100, 100, 101, 100, {0, 0, 100, 100}},
                      FitCase{"ThinPictureKeepsAPixel", 1, 10000, 1280, 800, {639, 0, 1, 800}},
                      FitCase{"NoAreaNoPicture", 640, 360, 0, 0, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace

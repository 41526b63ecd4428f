// Where the tools find the shipped presets, in a scratch root laid out like an unpacked archive
// (presets/ beside the programs) and like the installed package (usr/share/glintary/presets).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "presets/shipped_presets.h"
#include "tests/support/tool_process.h"

namespace {

struct FolderCase {
    const char* name;
    std::vector<std::string> foldersPresent;  // relative to the scratch root
    std::string expected;                     // relative to the scratch root
};

class ShippedPresetFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ShippedPresetFolder, IsFoundFromTheProgramsFolder) {
    const FolderCase& c = GetParam();
    tool_test::TempDir root;
    std::filesystem::create_directories(root.path("usr/bin"));
    for (const std::string& folder : c.foldersPresent) std::filesystem::create_directories(root.path(folder));
    const std::string found = tools::presetFolderForProgram(root.path("usr/bin/glintary-live"));
    EXPECT_EQ(std::filesystem::weakly_canonical(found), std::filesystem::weakly_canonical(root.path(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShippedPresetFolder,
    ::testing::Values(
        FolderCase{"BesideTheProgram", {"usr/bin/presets"}, "usr/bin/presets"},
        FolderCase{"InstalledPackage", {"usr/share/glintary/presets"}, "usr/share/glintary/presets"},
        FolderCase{"BesideWinsOverThePackage", {"usr/bin/presets", "usr/share/glintary/presets"}, "usr/bin/presets"},
        FolderCase{"NoneNamesTheFirstPlaceLooked", {}, "usr/bin/presets"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace

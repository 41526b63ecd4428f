// Where the tools find Ovrin_Glintary without --plugin, in a scratch root laid out like an unpacked
// archive (programs and plugin side by side) and like the installed package (usr/bin and
// usr/lib/glintary).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "presets/parameter_table.h"
#include "tests/support/tool_process.h"

namespace {

struct LookupCase {
    const char* name;
    std::vector<std::string> pluginsPresent;  // relative to the scratch root
    std::string expected;                     // relative to the scratch root
};

class PluginLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PluginLookup, FindsThePluginFromTheProgramsFolder) {
    const LookupCase& c = GetParam();
    tool_test::TempDir root;
    std::filesystem::create_directories(root.path("usr/bin"));
    std::filesystem::create_directories(root.path("usr/lib/glintary"));
    for (const std::string& file : c.pluginsPresent) std::ofstream(root.path(file)) << "module";

    const std::string found = tools::pluginPathForProgram(root.path("usr/bin/glintary"));
    EXPECT_EQ(std::filesystem::weakly_canonical(found), std::filesystem::weakly_canonical(root.path(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PluginLookup,
    ::testing::Values(LookupCase{"BesideTheProgram", {"usr/bin/Ovrin_Glintary.so"}, "usr/bin/Ovrin_Glintary.so"},
                      LookupCase{"InstalledPackageFolder",
                                 {"usr/lib/glintary/Ovrin_Glintary.so"},
                                 "usr/lib/glintary/Ovrin_Glintary.so"},
                      LookupCase{"BesideWinsOverThePackage",
                                 {"usr/bin/Ovrin_Glintary.so", "usr/lib/glintary/Ovrin_Glintary.so"},
                                 "usr/bin/Ovrin_Glintary.so"},
                      LookupCase{"NoneNamesTheFirstPlaceLooked", {}, "usr/bin/Ovrin_Glintary.so"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(PluginLookup, ProgramWithoutFolderLooksInTheCurrentOne) {
    EXPECT_EQ(tools::pluginPathForProgram("glintary"), "./Ovrin_Glintary.so");
}

}  // namespace

// Every input of the fuzz corpus and every input that once broke the plugin, replayed through the
// fuzz target's harness in the ordinary builds (the sanitizer build included): each must leave no
// contract violation and no GL object behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/fuzz_harness.h"

namespace {

// Reads both directories without recursion and skips names that start with a dot. With the
// error_code overload a directory that cannot be opened gives an end iterator, so it adds no
// inputs instead of throwing while the tests are being registered.
std::vector<std::string> inputFiles() {
    std::vector<std::string> files;
    for (const char* dir : {FUZZ_CORPUS_DIR, FUZZ_REGRESSIONS_DIR}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                files.push_back(entry.path().string());
    }
    // Directory iteration has no specified order; sorting keeps the order of the tests stable.
    std::sort(files.begin(), files.end());
    return files;
}

// GoogleTest accepts only letters, digits and underscores here, and each name once. The
// directory's name in front keeps equal file names apart: corpus/a-1.bin becomes corpus_a_1_bin.
std::string testName(const std::string& path) {
    const std::filesystem::path p(path);
    std::string name = p.parent_path().filename().string() + "_" + p.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {
protected:
    // One harness serves the whole suite. If it does not open, it is deleted and the reason kept,
    // so each test stops at its null check and prints it.
    static void SetUpTestSuite() {
        harness = new fuzz::FuzzHarness;
        std::string error;
        if (!harness->open(GLINTARY_MODULE_PATH, FX_TEST_PLUGIN_PATH, &error)) {
            openError = error;
            delete harness;
            harness = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete harness;
        harness = nullptr;
    }
    static fuzz::FuzzHarness* harness;
    static std::string openError;
};
fuzz::FuzzHarness* FuzzReplay::harness = nullptr;
std::string FuzzReplay::openError;

TEST_P(FuzzReplay, LeavesNothingBehind) {
    ASSERT_NE(harness, nullptr) << openError;
    std::ifstream file(GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << GetParam();
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const host::drivers::SequenceOutcome outcome = harness->run(bytes.data(), bytes.size());
    EXPECT_TRUE(outcome.clean()) << outcome.describe() << fuzz::FuzzHarness::describe(bytes.data(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, ::testing::ValuesIn(inputFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return testName(info.param); });

}  // namespace

// The extensions a file parameter declares, as plugMain answers codes 43 and 44 for them: the
// events test module, whose parameter 1 is a file parameter of three extensions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/plugin_module.h"

namespace {

TEST(FileParameterExtensions, AnsweredFromTheDeclaredList) {
    std::string error;
    std::unique_ptr<host::PluginModule> plugin = host::PluginModule::load(HOST_TEST_EVENTS_PATH, &error);
    ASSERT_TRUE(plugin) << error;
    struct Case {
        const char* name;
        uint32_t parameter;
        uint32_t count;                     // code 43
        std::vector<const char*> expected;  // code 44 for 0, 1, ... count (one past the last: null)
    };
    const Case cases[] = {
        {"file parameter", 1, 3, {"png", "jpg", "jpeg", nullptr}},
        {"event parameter", 0, 0, {nullptr}},
        {"text parameter", 2, 0, {nullptr}},
        {"unknown parameter", 3, 0, {nullptr}},
        {"highest index", 0xFFFFFFFFu, 0, {nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plugin->numFileExtensions(c.parameter), c.count);
        for (uint32_t e = 0; e < c.expected.size(); ++e) {
            const char* answer = plugin->fileExtension(c.parameter, e);
            if (c.expected[e] == nullptr) {
                EXPECT_EQ(answer, nullptr) << "extension " << e;
            } else {
                EXPECT_STREQ(answer, c.expected[e]) << "extension " << e;
            }
        }
    }
    EXPECT_EQ(plugin->fileExtension(1, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(plugin->call(FF_GET_FILE_PARAMETER_EXTENSION, ffPointer(nullptr)).UIntValue, FF_FAIL);
}

}  // namespace

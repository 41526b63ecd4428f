// PluginModule: load errors, and every wrapper against the fake plugin's known answers.
#include "tests/support/gl_context_test.h"

#include "host/gl_api.h"
#include "host/platform.h"

#include "host/log_sink.h"
#include "host/plugin_module.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The message must carry both the path asked for and the system's reason, so a user can tell a
// mistyped path from a file that fails to load.
TEST(PluginModuleLoad, MissingFile) {
    std::string error;
    EXPECT_FALSE(host::PluginModule::load("/nonexistent/plugin.so", &error));
    EXPECT_NE(error.find("/nonexistent/plugin.so"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// This library loads without trouble, so the refusal comes from the lookup of plugMain afterwards,
// and the whole sentence is compared.
TEST(PluginModuleLoad, SharedObjectWithoutPlugMain) {
    std::string error;
    EXPECT_FALSE(host::PluginModule::load(HOST_TEST_NOT_A_PLUGIN, &error));
    EXPECT_EQ(error, std::string("'") + HOST_TEST_NOT_A_PLUGIN + "' is not an FFGL module: it exports no plugMain");
}

// `__FILE__` is this source text: it exists but is no library. Only a non-empty error is required,
// since the wording for such a file is not fixed here.
TEST(PluginModuleLoad, FileThatIsNotASharedObject) {
    std::string error;
    EXPECT_FALSE(host::PluginModule::load(__FILE__, &error));
    EXPECT_FALSE(error.empty());
}

// Gives each test a freshly loaded and initialised module inside a live GL context. The context is
// set up before the module and outlives it, so calls made by tests and by teardown both find it.
class FakePluginTest : public test_support::GlContextTest {
protected:
    void SetUp() override {
        GlContextTest::SetUp();
        std::string error;
        plugin = host::PluginModule::load(HOST_TEST_FAKE_PLUGIN, &error);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown, which is
        // why that one checks the pointer first.
        ASSERT_TRUE(plugin) << error;
        ASSERT_EQ(plugin->initialise(), FF_SUCCESS);
    }
    void TearDown() override {
        if (plugin) plugin->deinitialise();
        // The module goes before the base class takes the context down; swapping the two would
        // unload it with no context left.
        plugin.reset();
        GlContextTest::TearDown();
    }

    std::unique_ptr<host::PluginModule> plugin;
};

TEST_F(FakePluginTest, Identity) {
    EXPECT_EQ(plugin->path(), HOST_TEST_FAKE_PLUGIN);
    const FFPluginInfo* info = plugin->getInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    // The ID is four characters with no terminator, so the length is given; reading it as a C
    // string would run on into the next field.
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "FAKE");
    EXPECT_STREQ(info->PluginName, "Fake Plugin");
    EXPECT_EQ(info->PluginType, FF_EFFECT);
    const FFPluginExtendedInfo* extended = plugin->getExtendedInfo();
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->PluginMajorVersion, 1u);
    EXPECT_EQ(extended->PluginMinorVersion, 2u);
    EXPECT_STREQ(extended->Description, "A fake plugin for host tests");
    EXPECT_EQ(plugin->shortName(), nullptr);
    EXPECT_EQ(plugin->capability(FF_CAP_SET_TIME), FF_TRUE);
    EXPECT_EQ(plugin->capability(FF_CAP_MAXIMUM_INPUT_FRAMES), 1u);
    EXPECT_EQ(plugin->capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), FF_FALSE);
}

TEST_F(FakePluginTest, ParameterInformation) {
    ASSERT_EQ(plugin->numParameters(), 3u);
    EXPECT_STREQ(plugin->parameterName(0), "Brightness");
    // Valid indices are 0 to 2, so 3 is the first one past the end. Queries answering with a
    // pointer report that as null, numeric ones as FF_FAIL.
    EXPECT_EQ(plugin->parameterName(3), nullptr);
    EXPECT_EQ(plugin->parameterType(1), FF_TYPE_OPTION);
    EXPECT_EQ(plugin->parameterType(7), FF_FAIL);
    EXPECT_EQ(ffToFloat(plugin->parameterDefault(0)), 0.5f);
    EXPECT_STREQ(static_cast<const char*>(plugin->parameterDefault(2).PointerValue), "hello \"fake\"\n");
    EXPECT_EQ(plugin->parameterDefault(9).UIntValue, FF_FAIL);
    EXPECT_EQ(plugin->numElements(1), 3u);
    EXPECT_EQ(plugin->numElements(0), 1u);
    EXPECT_EQ(plugin->parameterUsage(0), FF_USAGE_STANDARD);
    EXPECT_STREQ(plugin->elementName(1, 2), "Blue");
    EXPECT_EQ(plugin->elementName(1, 3), nullptr);
    EXPECT_EQ(ffToFloat(plugin->elementValue(1, 2)), 2.0f);
    EXPECT_EQ(plugin->elementValue(1, 3).UIntValue, FF_FAIL);
    // Both start at -1, a value outside the expected range, so 0 and 2 can only have been written
    // by the call.
    float min = -1, max = -1;
    EXPECT_EQ(plugin->range(1, &min, &max), FF_SUCCESS);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(max, 2.0f);
    // The size starts at 7 by 7 so that the zero width below shows the record was changed although
    // the call failed.
    FFGetThumbnail thumb{7, 7, nullptr};
    EXPECT_EQ(plugin->thumbnail(&thumb), FF_FAIL);
    EXPECT_EQ(thumb.width, 0u);
    EXPECT_EQ(plugin->numFileExtensions(0), 0u);
    EXPECT_EQ(plugin->fileExtension(0, 0), nullptr);
    EXPECT_EQ(plugin->parameterVisibility(0), 1u);
    EXPECT_EQ(plugin->numElementSeparators(1), 0u);
    EXPECT_EQ(plugin->elementSeparator(1, 0).UIntValue, FF_FAIL);
    EXPECT_EQ(plugin->parameterGroup(0), "Look");
    EXPECT_EQ(plugin->parameterGroup(2), "");
    // The buffer has three bytes but the call is told two: "Lo" of "Look" replaces the first two,
    // and the last x must survive as a guard.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(plugin->parameterGroup(0, small, 2), FF_SUCCESS);
    EXPECT_EQ(std::string(small, 3), "Lox");  // two bytes copied, no terminator
    // The string form turns a failure into an empty string; the buffer form below lets the caller
    // see FF_FAIL itself.
    EXPECT_EQ(plugin->parameterDisplayName(0), "");
    EXPECT_EQ(plugin->parameterDisplayName(0, small, 2), FF_FAIL);
}

TEST_F(FakePluginTest, RetiredCodesAnswerFail) {
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u}) EXPECT_EQ(plugin->call(code, ffUInt(0)).UIntValue, FF_FAIL) << code;
}

TEST_F(FakePluginTest, InstanceCalls) {
    const FFGLViewport viewport{0, 0, 32, 16};
    void* instance = plugin->instantiate(viewport);
    ASSERT_TRUE(instance);
    EXPECT_EQ(plugin->inputStatus(instance, 0), FF_INPUT_IN_USE);
    EXPECT_EQ(plugin->inputStatus(instance, 1), FF_FAIL);
    EXPECT_EQ(plugin->setParameterFloat(instance, 0, 0.25f), FF_SUCCESS);
    EXPECT_EQ(ffToFloat(plugin->getParameter(instance, 0)), 0.25f);
    EXPECT_STREQ(plugin->parameterDisplay(instance, 0), "0.25");
    EXPECT_EQ(plugin->setParameterText(instance, 2, "new label"), FF_SUCCESS);
    EXPECT_STREQ(static_cast<const char*>(plugin->getParameter(instance, 2).PointerValue), "new label");
    // Parameter 1 was never set on this instance, so the text is the element name belonging to its
    // initial value.
    EXPECT_STREQ(plugin->parameterDisplay(instance, 1), "Green");
    EXPECT_EQ(plugin->setElementValue(instance, 1, 0, 3.0f), FF_FAIL);
    EXPECT_EQ(plugin->setTime(instance, 12.5), FF_SUCCESS);
    // The time is read back through a function the fake plugin exports for the test, which shows
    // the double arrived unrounded.
    auto timeOf = reinterpret_cast<double (*)(void*)>(plugin->symbol("fake_plugin_time"));
    ASSERT_TRUE(timeOf);
    EXPECT_EQ(timeOf(instance), 12.5);
    // Goes through the raw call because setTime takes a number and so cannot send a null pointer.
    EXPECT_EQ(plugin->call(FF_SET_TIME, ffPointer(nullptr), instance).UIntValue, FF_FAIL);
    EXPECT_EQ(plugin->setBeatInfo(instance, 120.0f, 0.5f), FF_SUCCESS);
    EXPECT_EQ(plugin->setHostInfo(instance, "host_tests", "1"), FF_SUCCESS);
    EXPECT_EQ(plugin->setSampleRate(instance, 48000), FF_SUCCESS);
    // The count goes in as the room offered and comes back as the number of events handed over, so
    // 5 must become 0.
    FFParameterEvents events{5, nullptr};
    EXPECT_EQ(plugin->parameterEvents(instance, &events), FF_SUCCESS);
    EXPECT_EQ(events.numEvents, 0u);
    EXPECT_EQ(plugin->enableCapability(instance, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), FF_FAIL);
    EXPECT_EQ(plugin->connect(instance), FF_SUCCESS);
    EXPECT_EQ(plugin->disconnect(instance), FF_SUCCESS);
    EXPECT_EQ(plugin->resize(instance, FFGLViewport{0, 0, 8, 8}), FF_SUCCESS);
    EXPECT_EQ(plugin->processOpenGL(instance, nullptr), FF_FAIL);
    EXPECT_EQ(plugin->deinstantiate(instance), FF_SUCCESS);
    EXPECT_EQ(plugin->deinstantiate(nullptr), FF_FAIL);
}

TEST_F(FakePluginTest, InstantiateFailureIsNull) {
    auto failNext = reinterpret_cast<void (*)(int)>(plugin->symbol("fake_plugin_fail_instantiate"));
    ASSERT_TRUE(failNext);
    // The switch takes no instance, so it holds for the module as a whole; it is set back below to
    // keep the failure from outlasting this test.
    failNext(1);
    EXPECT_EQ(plugin->instantiate(FFGLViewport{0, 0, 4, 4}), nullptr);
    failNext(0);
}

TEST_F(FakePluginTest, LogCallbackCollectsLines) {
    ASSERT_TRUE(plugin->hasLogCallback());
    // The sink is reached through static functions and shared by the tests in this program, so
    // lines left by an earlier one must go first.
    host::LogSink::clear();
    ASSERT_TRUE(plugin->setLogCallback(host::LogSink::callback()));
    void* instance = plugin->instantiate(FFGLViewport{0, 0, 4, 2});
    ASSERT_TRUE(instance);
    EXPECT_EQ(host::LogSink::lines(), std::vector<std::string>{"Fake: instantiate 4x2"});
    plugin->setLogCallback(nullptr);
    plugin->deinstantiate(instance);
    instance = plugin->instantiate(FFGLViewport{0, 0, 4, 2});
    // Still the one line from the first instance: with the callback removed, the second
    // instantiate adds nothing.
    EXPECT_EQ(host::LogSink::lines().size(), 1u);
    plugin->deinstantiate(instance);
    host::LogSink::clear();
    EXPECT_TRUE(host::LogSink::lines().empty());
}

// A long-running host takes the lines as they come; each line is handed out once.
TEST_F(FakePluginTest, LogLinesTakenAreGoneFromTheSink) {
    host::LogSink::clear();
    ASSERT_TRUE(plugin->setLogCallback(host::LogSink::callback()));
    void* first = plugin->instantiate(FFGLViewport{0, 0, 4, 2});
    ASSERT_TRUE(first);
    EXPECT_EQ(host::LogSink::take(), std::vector<std::string>{"Fake: instantiate 4x2"});
    EXPECT_TRUE(host::LogSink::take().empty());
    // A different size from the first instance makes the lines distinguishable: an old 4x2 line
    // handed out again would fail the comparison below.
    void* second = plugin->instantiate(FFGLViewport{0, 0, 6, 4});
    ASSERT_TRUE(second);
    EXPECT_EQ(host::LogSink::take(), std::vector<std::string>{"Fake: instantiate 6x4"});
    EXPECT_TRUE(host::LogSink::lines().empty());
    plugin->deinstantiate(second);
    plugin->deinstantiate(first);
    plugin->setLogCallback(nullptr);
}

// A failed call fills the answer with FF_FAIL, which is not null when read as a pointer, so a null
// test alone would let it through to be dereferenced. Both patterns must be refused and a real
// address accepted.
TEST(PluginModulePointers, FailPatternIsNotAPointer) {
    EXPECT_FALSE(host::isPointerAnswer(ffUInt(FF_FAIL)));
    EXPECT_FALSE(host::isPointerAnswer(ffPointer(nullptr)));
    int x = 0;
    EXPECT_TRUE(host::isPointerAnswer(ffPointer(&x)));
}

}  // namespace

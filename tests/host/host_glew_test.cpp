// GLEW provided by the host: which modules rely on it (read from the module file), and the
// GLEW-reliant test module, which crashes without it and renders correctly with it.

#include "host/host_glew.h"
#include "host/host_session.h"
#include "host/platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(NeededLibraries, ReadFromTheModuleFile) {
    struct Case {
        const char* name;
        std::string path;
        bool needsSystemGlew;
    };
    const Case cases[] = {
        {"module built against the system GLEW", HOST_TEST_GLEW_RELIANT, true},
        {"our plugin loads its own entry points", HOST_TEST_GLINTARY_MODULE, false},
        {"fixture linked to libGL only", HOST_TEST_FAKE_PLUGIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> needed;
        std::string error;
        ASSERT_TRUE(host::neededLibraries(c.path, &needed, &error)) << error;
        EXPECT_FALSE(needed.empty());  // each needs libc at least
        const std::string glew = host::systemGlewLibrary(needed);
        EXPECT_EQ(!glew.empty(), c.needsSystemGlew) << glew;
        if (c.needsSystemGlew) {
            EXPECT_EQ(glew.rfind("libGLEW.so.", 0), 0u) << glew;
        }
    }
}

TEST(NeededLibraries, FilesThatAreNoModuleGiveAnErrorNamingThem) {
    // The head of a real module: a valid ELF header whose program headers lie past the end.
    std::ifstream module(HOST_TEST_GLEW_RELIANT, std::ios::binary);
    std::vector<char> head(80);
    module.read(head.data(), std::streamsize(head.size()));
    const std::string truncated = testing::TempDir() + "truncated_module.so";
    std::ofstream(truncated, std::ios::binary).write(head.data(), std::streamsize(head.size()));
    const std::string text = testing::TempDir() + "text_module.so";
    std::ofstream(text) << "not a module at all";

    for (const std::string& path : {truncated, text, std::string("/nonexistent/module.so")}) {
        std::vector<std::string> needed{"left over"};
        std::string error;
        EXPECT_FALSE(host::neededLibraries(path, &needed, &error)) << path;
        EXPECT_TRUE(needed.empty()) << path;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
}

TEST(SystemGlewLibrary, PicksOnlyGlewItself) {
    struct Case {
        std::vector<std::string> needed;
        std::string expected;
    };
    const Case cases[] = {
        {{"libGL.so.1", "libGLEW.so.2.2", "libc.so.6"}, "libGLEW.so.2.2"},
        {{"libGLEW.so"}, "libGLEW.so"},
        {{"libGLEWmx.so.1.13", "libGLU.so.1"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(host::systemGlewLibrary(c.needed), c.expected);
}

TEST(HostGlew, MissingLibraryGivesTheLoadersMessage) {
    std::string error;
    EXPECT_FALSE(host::HostGlew::open("libGLEW.so.0.404", &error));
    EXPECT_NE(error.find("libGLEW.so.0.404"), std::string::npos) << error;
}

// The module's output for a known input: red and blue swapped, in every context it renders in.
class GlewReliantModule : public ::testing::Test {
protected:
    static std::vector<uint8_t> inputPixels(int width, int height) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.insert(pixels.end(), {uint8_t(40 * x), uint8_t(60 * y), uint8_t(200 - 30 * x), 255});
        return pixels;
    }

    // Instantiates, renders one frame of the known input and checks the swap.
    static void expectSwappedFrame(host::HostSession& session) {
        constexpr int kWidth = 5, kHeight = 3;
        void* instance = session.instantiate(kWidth, kHeight);
        ASSERT_TRUE(instance) << session.lastError();
        const std::vector<uint8_t> in = inputPixels(kWidth, kHeight);
        host::InputTexture input;
        ASSERT_TRUE(input.create(session.gl(), kWidth, kHeight, kWidth, kHeight, GL_RGBA8, in.data(), GL_NEAREST));
        const FFGLTexture record = input.record();
        ASSERT_EQ(session.processFrame(instance, &record), FF_SUCCESS);
        const std::vector<uint8_t> out = session.output(instance).readRgba8();
        input.release();
        ASSERT_EQ(out.size(), in.size());
        for (size_t i = 0; i < in.size(); i += 4) {
            EXPECT_EQ(out[i + 0], in[i + 2]) << "pixel " << i / 4;
            EXPECT_EQ(out[i + 1], in[i + 1]) << "pixel " << i / 4;
            EXPECT_EQ(out[i + 2], in[i + 0]) << "pixel " << i / 4;
            EXPECT_EQ(out[i + 3], in[i + 3]) << "pixel " << i / 4;
        }
        EXPECT_EQ(session.deinstantiate(instance), FF_SUCCESS);
        EXPECT_TRUE(session.violations().empty()) << ::testing::PrintToString(session.violations());
    }
};

TEST_F(GlewReliantModule, RendersWithHostGlewInEveryContext) {
    std::string error;
    auto first = host::HostSession::open(HOST_TEST_GLEW_RELIANT, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(first->plugin().reliesOnHostGlew());
    EXPECT_TRUE(first->providedGlew());
    ASSERT_EQ(first->plugin().initialise(), FF_SUCCESS);
    expectSwappedFrame(*first);
    // A second, separate context of the same process gets GLEW initialised in it as well.
    auto second = host::HostSession::open(HOST_TEST_GLEW_RELIANT, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_TRUE(second->providedGlew());
    expectSwappedFrame(*second);
    expectSwappedFrame(*first);
}

TEST(HostGlew, OurPluginIsNeverGivenGlew) {
    std::string error;
    auto session = host::HostSession::open(HOST_TEST_GLINTARY_MODULE, &error);
    ASSERT_TRUE(session) << error;
    EXPECT_FALSE(session->plugin().reliesOnHostGlew());
    EXPECT_FALSE(session->providedGlew());
}

// Without host GLEW the module's first GL call past OpenGL 1.1 goes through a null pointer. Run in
// a child process (a fresh one: GLEW's table is process-wide, and an earlier test filled it).
TEST(HostGlewOffDeathTest, GlewReliantModuleCrashesInInstantiate) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            host::SessionOptions options;
            options.hostGlew = false;
            std::string error;
            auto session = host::HostSession::open(HOST_TEST_GLEW_RELIANT, &error, options);
            if (!session || session->providedGlew()) std::exit(0);  // the death assertion then fails
            session->plugin().initialise();
            session->instantiate(4, 4);
            std::exit(0);
        },
        "");
}

}  // namespace

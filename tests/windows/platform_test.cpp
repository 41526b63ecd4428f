// The host's Windows platform layer (host/wgl_context.cpp, host/win32_shared_library.cpp,
// host/win32_process.cpp) behind host/platform.h: what the Linux host tests check of EGL and dlopen,
// on WGL and LoadLibrary. Runs in bin/, beside the DLLs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/gl_api.h"
#include "host/host_session.h"
#include "host/platform.h"

namespace {

// Each TEST_F gets a fresh fixture, so every test starts with its own headless context and the
// entry points loaded from it. gl is declared after context and is therefore destroyed before it.
class WglContext : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context = host::GlContext::createHeadless(&error);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use context
        // and gl without checking them.
        ASSERT_TRUE(context) << error;
        ASSERT_TRUE(gl.load(*context, &error)) << error;
    }

    std::unique_ptr<host::GlContext> context;
    host::GlApi gl;
};

TEST_F(WglContext, IsOpenGl41CoreOrLater) {
    // Starting from zero makes a query that writes nothing fail the checks below instead of
    // passing on leftover memory.
    GLint major = 0, minor = 0, profile = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Major and minor fold into one number: 4.1 gives 41 and 4.6 gives 46, while 3.3 gives 33 and
    // fails. This holds as long as the minor version is a single digit.
    EXPECT_GE(major * 10 + minor, 41);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_NE(context->description().find("Core Profile"), std::string::npos) << context->description();
    // Read last, so an error raised by any of the three queries shows up here.
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WglContext, EntryPointsOfEveryVersionAndNoneForUnknownNames) {
    // OpenGL 1.1 entry points come from OPENGL32's exports, later ones from wglGetProcAddress.
    struct Case {
        const char* name;
        bool known;
    };
    const Case cases[] = {
        {"glGetString", true},       {"glBindTexture", true},       {"glCreateShader", true},
        {"glBindVertexArray", true}, {"glNoSuchEntryPoint", false},
    };
    // Compares presence with expectation in both directions: a known name that resolves to null
    // fails, and so does an unknown name that resolves to something.
    for (const Case& c : cases) EXPECT_EQ(context->procAddress(c.name) != nullptr, c.known) << c.name;
}

// A second context takes over the thread, then the first is made current twice: once while the
// other still exists and once after it is destroyed. The second round shows that destroying a
// context leaves the first one usable.
TEST_F(WglContext, MakeCurrentAgainAfterAnotherContext) {
    std::string error;
    auto other = host::GlContext::createHeadless(&error);
    ASSERT_TRUE(other) << error;
    GLuint texture = 0;
    gl.GenTextures(1, &texture);  // in `other`, now current
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
    other.reset();
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_FALSE(context->description().empty());
}

TEST(Win32SharedLibrary, LoadsTheModuleByEveryFormOfPath) {
    const std::string exe = host::executablePath();
    // Cutting at the last backslash turns C:\x\bin\platform_tests.exe into C:\x\bin. It relies on
    // executablePath() using backslashes, which the ExecutablePathAndModuleSuffix test checks.
    const std::string dir = exe.substr(0, exe.find_last_of('\\'));
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"bare file name: the current directory", "Ovrin_Glintary.dll"},
        {"relative with forward slashes", "../bin/Ovrin_Glintary.dll"},
        {"absolute with backslashes", dir + "\\Ovrin_Glintary.dll"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto library = host::SharedLibrary::open(c.path, &error);
        ASSERT_TRUE(library) << c.name << ": " << error;
        EXPECT_NE(library->symbol("plugMain"), nullptr) << c.name;
        // A missing export must come back as null while the library itself stays open and usable.
        EXPECT_EQ(library->symbol("noSuchExport"), nullptr) << c.name;
    }
}

TEST(Win32SharedLibrary, FailureNamesThePathAndTheLoadersReason) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing file", "no_such_module.dll"},
        {"missing folder", "C:\\no\\such\\folder\\module.dll"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host::SharedLibrary::open(c.path, &error)) << c.name;
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test: the message must start with the path as it was given, then a colon and a space.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << c.name << ": " << error;
        // Something must follow the prefix. For no_such_module.dll, 18 characters long, the
        // message needs at least 21.
        EXPECT_GT(error.size(), c.path.size() + 2) << c.name << ": no reason given";
    }
}

// Files the loader would refuse in words of its own, or crash on, get the host's one line, the
// same as on Linux: the PE file check runs before LoadLibrary.
TEST(Win32SharedLibrary, BadFilesGetTheHostsOwnLine) {
    std::ifstream in("Ovrin_Glintary.dll", std::ios::binary);
    const std::string dll((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A DLL that could not be opened reads as an empty string; stopping here keeps the fixed
    // offsets below inside the data.
    ASSERT_GT(dll.size(), 4096u);
    std::string arm64 = dll;
    // Offset 0x3C of the DOS header holds the position of the PE header as four little-endian
    // bytes. The uint8_t casts prevent sign extension, and the top byte is widened to unsigned
    // before its shift so that it cannot overflow an int.
    const uint32_t pe =
        uint8_t(dll[0x3C]) | uint8_t(dll[0x3D]) << 8 | uint8_t(dll[0x3E]) << 16 | uint32_t(uint8_t(dll[0x3F])) << 24;
    // The machine field follows the four-byte PE signature, low byte first: 0x64 then 0xAA make
    // 0xAA64, which is the 43620 in the expected message.
    arm64[pe + 4] = char(0x64), arm64[pe + 5] = char(0xAA);
    struct Case {
        const char* file;
        std::string bytes;
        std::string problem;
    };
    const Case cases[] = {
        {"platform_test_text.dll", "this is not a module", "is not a module file"},
        {"platform_test_empty.dll", "", "is empty"},
        {"platform_test_cut.dll", dll.substr(0, dll.size() / 2), "is cut short: its section "},
        {"platform_test_arm64.dll", arm64, "is built for ARM64 (machine 43620)"},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before open() looks at the file.
        std::ofstream(c.file, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_FALSE(host::SharedLibrary::open(c.file, &error)) << c.file;
        EXPECT_EQ(error.rfind(std::string("'") + c.file + "' " + c.problem, 0), 0u) << error;
        // The checks above are EXPECTs, not ASSERTs, so the scratch file is removed even when one
        // of them fails.
        std::remove(c.file);
    }
}

// The DLL carries the C and C++ runtimes (thread support, thread-local storage, exit handlers)
// statically; a host may load and free it many times in one process, as when it rescans its
// plugin folder.
TEST(Win32SharedLibrary, DllRendersAgainAfterEveryReload) {
    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        std::string error;
        // The session is local to the loop body, so it is destroyed before the next cycle opens
        // the DLL again.
        auto session = host::HostSession::open("Ovrin_Glintary.dll", &error);
        ASSERT_TRUE(session) << error;
        ASSERT_EQ(session->plugin().initialise(), FF_SUCCESS);
        void* instance = session->instantiate(32, 18);
        ASSERT_NE(instance, nullptr) << session->lastError();
        EXPECT_EQ(session->processFrame(instance, nullptr), FF_SUCCESS);
        EXPECT_EQ(session->deinstantiate(instance), FF_SUCCESS);
        EXPECT_EQ(session->plugin().deinitialise(), FF_SUCCESS);
        // Read after deinitialise so that it covers the whole life cycle. The message, and with it
        // front(), is evaluated only when the check fails, so never on an empty list.
        EXPECT_TRUE(session->violations().empty()) << session->violations().front();
    }
}

TEST(Win32Process, ExecutablePathAndModuleSuffix) {
    const std::string path = host::executablePath();
    EXPECT_NE(path.find("platform_tests.exe"), std::string::npos) << path;
    EXPECT_EQ(path.find('/'), std::string::npos) << "a native path: " << path;
    EXPECT_STREQ(host::kModuleSuffix, ".dll");
}

}  // namespace

// Module files that must not crash the tools, and modules that crash or print: every command that
// loads a module (info, render, gallery, validate) answers one line (validate: one failed check)
// and exit code 1. The bad files are made here from the built module.
#include "common/json_reader.h"
#include "tests/support/tool_process.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using tool_test::run;
using tool_test::shellQuote;

// Reads through stream iterators, so the bytes arrive unchanged whatever they hold. A path that
// cannot be opened gives an empty string, not an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary that closes at the end of this statement, so the file is complete
// before the next line runs.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The path of the system's libm: a shared library that is no FFGL module.
std::string mathLibrary() {
    // dladdr() names the shared object that holds a given address. The typed pointer is needed
    // because std::cos is overloaded: it picks the double version. When the lookup fails the
    // result is "", which the test catches before it uses the path.
    Dl_info info{};
    double (*cosine)(double) = &std::cos;
    return dladdr(reinterpret_cast<void*>(cosine), &info) && info.dli_fname ? info.dli_fname : "";
}

struct BadFile {
    const char* name;
    std::string file;     // made in the temporary folder, or an absolute path
    std::string message;  // what follows "'<file>' "
};

// The bad files are made once for the whole suite and only read by the test, which is why the
// folder and the case table are static.
class BadModuleFile : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Owned by the suite: TearDownTestSuite deletes it, and the TempDir destructor then
        // removes every file made below.
        folder = new tool_test::TempDir();
        const std::string module = readBytes(GLINTARY_MODULE);
        // Both sizes go into the expected message of end.so. A module of 1000 bytes would give
        // "ends at byte 1000 (999 of 1000 bytes)".
        const std::string size = std::to_string(module.size()), less = std::to_string(module.size() - 1);
        // An ELF64 header is 64 bytes long, so 40 bytes end inside it.
        writeBytes(folder->path("header.so"), module.substr(0, 40));
        // Keeps the whole header but loses most of the content. Where the segment ends depends on
        // the build, so the expected message stops before the number.
        writeBytes(folder->path("segment.so"), module.substr(0, module.size() / 8));
        writeBytes(folder->path("end.so"), module.substr(0, module.size() - 1));
        writeBytes(folder->path("empty.so"), "");
        mkdir(folder->path("folder.so").c_str(), 0755);
        // Full-length copies with only one header field changed, so the refusal must come from
        // that field and not from a missing part.
        std::string bits32 = module, arm64 = module;
        bits32[4] = 1;          // e_ident[EI_CLASS]: ELFCLASS32
        // e_machine is a two-byte field, low byte first: 183 goes into byte 18 and 0 into byte 19.
        arm64[18] = char(183);  // e_machine: EM_AARCH64
        arm64[19] = 0;
        writeBytes(folder->path("bits32.so"), bits32);
        writeBytes(folder->path("arm64.so"), arm64);
        writeBytes(folder->path("text.so"), "not a module, just text\n");
        // Filled only now because one message needs the module's size. Each message is matched as
        // the start of the error text, so it may leave out the end.
        cases = {
            {"cut_in_the_header", "header.so", "is cut short: its header ends at byte 64 (40 of 64 bytes)"},
            {"cut_in_a_loadable_segment", "segment.so", "is cut short: its loadable segment ends at byte "},
            {"cut_just_before_the_end", "end.so",
             "is cut short: its section header table ends at byte " + size + " (" + less + " of " + size + " bytes)"},
            {"empty", "empty.so", "is empty"},
            {"folder", "folder.so", "is a folder"},
            {"thirty_two_bit", "bits32.so", "is a 32-bit module"},
            {"other_architecture", "arm64.so", "is built for ARM64 (machine 183)"},
            {"system_library", mathLibrary(), "is not an FFGL module: it exports no plugMain"},
            {"text_file", "text.so", "is not a module file"},
        };
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    // The made files are stored by bare name, the system library by absolute path; the leading
    // slash tells them apart.
    static std::string pathOf(const BadFile& c) { return c.file[0] == '/' ? c.file : folder->path(c.file); }

    static tool_test::TempDir* folder;
    static std::vector<BadFile> cases;
};
tool_test::TempDir* BadModuleFile::folder = nullptr;
std::vector<BadFile> BadModuleFile::cases;

TEST_F(BadModuleFile, EachCommandSaysOneLineAndExitsWithOne) {
    const std::string tool = shellQuote(GLINTARY_TOOL);
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty only when mathLibrary() found nothing. Going on would test the folder itself under
        // the wrong expectation.
        ASSERT_FALSE(c.file.empty());
        const std::string path = pathOf(c), plugin = " --plugin " + shellQuote(path);
        const std::string line = "'" + path + "' " + c.message;
        // The loop variable is a std::string, so the comparisons with "info" and "render" below
        // compare text and not pointers.
        for (const std::string command : {"info", "render", "gallery"}) {
            SCOPED_TRACE(command);
            const std::string out = folder->path("out.png");
            const std::string arguments = command == "info"     ? plugin
                                          : command == "render" ? plugin + " -o " + shellQuote(out)
                                                                : plugin + " --vary Level -q -o " + shellQuote(out);
            const tool_test::RunResult r = run(tool + " " + command + arguments);
            EXPECT_EQ(r.exitCode, 1);
            // rfind with position 0 matches only at the very start, so this is a "starts with"
            // test.
            EXPECT_EQ(r.err.rfind("glintary " + command + ": " + line, 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_TRUE(r.out.empty()) << r.out;
        }
        // validate takes the module as a plain argument and reports the failure in its standard
        // output, so the checks look there and not in standard error.
        const tool_test::RunResult v = run(tool + " validate " + shellQuote(path));
        EXPECT_EQ(v.exitCode, 1);
        const std::string check = c.file[0] == '/' ? "module-load" : "module-file";  // it loads, but is no FFGL module
        EXPECT_NE(v.out.find("  FAIL  " + check + "  " + line), std::string::npos) << v.out << v.err;
        // A total of one check shows that validate stops after the module is refused instead of
        // running the others against it.
        EXPECT_NE(v.out.find("\n1 checks: 0 passed, 0 warned, 1 failed: FAIL\n"), std::string::npos) << v.out;
    }
}

TEST(CrashingModule, EachCommandNamesTheSignalAndTheCallAndExitsWithOne) {
    tool_test::TempDir folder;
    const std::string tool = shellQuote(GLINTARY_TOOL), plugin = " --plugin " + shellQuote(CRASHING_MODULE);
    const std::string out = " -o " + shellQuote(folder.path("out.png"));
    for (const auto& [command, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"info", plugin}, {"render", plugin + out}, {"gallery", plugin + " --vary Level -q" + out}}) {
        SCOPED_TRACE(command);
        const tool_test::RunResult r = run(tool + " " + command + arguments);
        EXPECT_EQ(r.exitCode, 1);
        // Compared whole, not by its start: nothing else may reach standard error.
        EXPECT_EQ(r.err, "glintary " + command + ": the module crashed (signal 11, SIGSEGV) during instantiate (18)\n");
        // entries() lists dot files too, so neither an output picture nor a hidden temporary file
        // may remain.
        EXPECT_TRUE(folder.entries().empty());
    }
}

TEST(ChattyModule, InfoJsonStaysValidAndTheModulesTextGoesToStandardError) {
    const tool_test::RunResult r =
        run(shellQuote(GLINTARY_TOOL) + " info --json --plugin " + shellQuote(CHATTY_MODULE));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    tools::JsonValue document;
    std::string error;
    // Standard output has to parse as it is, so a single line printed there by the module would
    // fail this. The next check makes sure that the text was redirected and not dropped.
    EXPECT_TRUE(tools::parseJson(r.out, &document, &error)) << error << "\n" << r.out;
    EXPECT_NE(r.err.find("copy-effect: building"), std::string::npos) << r.err;
}

}  // namespace

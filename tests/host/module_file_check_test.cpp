// The module file checks read bytes only, so the PE one is tested here on a small PE image made by
// the test, patched and cut like the ELF files of the tools' tests; and the crash line.
#include "host/module_file_check.h"
#include "host/module_crash.h"
#include "host/platform.h"
#include "tests/support/tool_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace {

void put16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}
void put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A PE32+ DLL of one section ".text" (raw bytes 512..1023) and a COFF string table of 4 bytes at
// its end: 1028 bytes. Only what the check reads is filled in.
constexpr size_t kPe = 64, kOptional = kPe + 24, kOptionalSize = 240, kSections = kOptional + kOptionalSize;
std::string smallDll() {
    std::string bytes(1028, '\0');
    bytes[0] = 'M', bytes[1] = 'Z';
    put32(bytes, 0x3C, kPe);
    std::memcpy(&bytes[kPe], "PE\0\0", 4);
    put16(bytes, kPe + 4, 0x8664);  // machine: x64
    put16(bytes, kPe + 6, 1);       // one section
    put32(bytes, kPe + 12, 1024);   // COFF symbols at 1024 ...
    put32(bytes, kPe + 16, 0);      // ... none, so just the string table's size
    put16(bytes, kPe + 20, kOptionalSize);
    put16(bytes, kOptional, 0x20B);  // PE32+
    std::memcpy(&bytes[kSections], ".text", 5);
    put32(bytes, kSections + 16, 512);  // raw size
    put32(bytes, kSections + 20, 512);  // raw offset
    put32(bytes, 1024, 4);              // string table: its size field alone
    return bytes;
}

TEST(PeModuleCheck, TellsEachBadFileInOneLine) {
    tool_test::TempDir folder;
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        std::string problem;
    };
    const Case cases[] = {
        {"good", [](std::string&) {}, ""},
        {"cut in the DOS header", [](std::string& b) { b.resize(40); },
         "is cut short: its DOS header ends at byte 64 (40 of 64 bytes)"},
        {"cut in the PE header", [](std::string& b) { b.resize(70); },
         "is cut short: its PE header ends at byte 88 (70 of 88 bytes)"},
        {"cut in the section table", [](std::string& b) { b.resize(340); },
         "is cut short: its section table ends at byte 368 (340 of 368 bytes)"},
        {"cut in a section", [](std::string& b) { b.resize(800); },
         "is cut short: its section .text ends at byte 1024 (800 of 1024 bytes)"},
        // A long section name is "/offset" into the string table, as a DLL's debug sections have.
        {"cut in a section with a long name",
         [](std::string& b) {
             std::memcpy(&b[kSections], "/4\0\0\0", 5);
             put32(b, kPe + 12, 400);  // the string table at 400: its size, then ".debug_info"
             put32(b, 400, 16);
             std::memcpy(&b[404], ".debug_info", 11);
             b.resize(800);
         },
         "is cut short: its section .debug_info ends at byte 1024 (800 of 1024 bytes)"},
        {"cut in a long-named section, the string table lost",
         [](std::string& b) {
             std::memcpy(&b[kSections], "/4\0\0\0", 5);
             b.resize(800);
         },
         "is cut short: its section number 1 (its long name lies in the string table, past the file's end) ends at "
         "byte 1024 (800 of 1024 bytes)"},
        {"cut just before the end", [](std::string& b) { b.resize(1027); },
         "is cut short: its symbol table ends at byte 1028 (1027 of 1028 bytes)"},
        {"empty", [](std::string& b) { b.clear(); }, "is empty"},
        {"text", [](std::string& b) { b = "MZ is how this text starts\n"; },
         "is cut short: its DOS header ends at byte 64 (27 of 64 bytes)"},
        {"not MZ", [](std::string& b) { b[0] = 'N'; }, "is not a module file"},
        {"not PE", [](std::string& b) { b[kPe] = 'X'; }, "is not a module file"},
        {"32-bit machine", [](std::string& b) { put16(b, kPe + 4, 0x14C); }, "is a 32-bit module"},
        {"32-bit optional header", [](std::string& b) { put16(b, kOptional, 0x10B); }, "is a 32-bit module"},
        {"ARM64", [](std::string& b) { put16(b, kPe + 4, 0xAA64); }, "is built for ARM64 (machine 43620)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = smallDll();
        c.change(bytes);
        const std::string path = folder.path("module.dll");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(host::peModuleProblem(path), c.problem);
    }
    EXPECT_EQ(host::peModuleProblem(folder.dir()), "is a folder");
    EXPECT_EQ(host::peModuleProblem(folder.path("missing.dll")), "");  // the loader names a missing file
}

TEST(ElfModuleCheck, BuiltModulesPass) {
    for (const char* module : {HOST_TEST_GLINTARY_MODULE, HOST_TEST_FAKE_PLUGIN, HOST_TEST_NOT_A_PLUGIN}) {
        EXPECT_EQ(host::moduleFileProblem(module), "") << module;
        EXPECT_EQ(host::elfModuleProblem(module), "") << module;
    }
}

TEST(ModuleCrashLine, NamesTheCauseAndTheCall) {
    char line[128];
    const struct {
        int64_t call;
        const char* text;
    } cases[] = {
        {18, "glintary info: the module crashed (signal 11, SIGSEGV) during instantiate (18)\n"},
        {17, "glintary info: the module crashed (signal 11, SIGSEGV) during process frame (17)\n"},
        {host::kModuleLoading,
         "glintary info: the module crashed (signal 11, SIGSEGV) during loading (its initialisers)\n"},
    };
    for (const auto& c : cases) {
        const size_t length = host::moduleCrashLine(line, sizeof line, "glintary info", "signal 11, SIGSEGV", c.call);
        EXPECT_EQ(std::string(line, length), c.text);
    }
    // Cut to fit, still one line.
    char small[16];
    EXPECT_EQ(std::string(small, host::moduleCrashLine(small, sizeof small, "glintary info", "x", 18)),
              "glintary info:\n");
    EXPECT_EQ(host::moduleCallInProgress(), host::kNoModuleCall);
    {
        host::ModuleCall call(34);
        EXPECT_EQ(host::moduleCallInProgress(), 34);
    }
    EXPECT_EQ(host::moduleCallInProgress(), host::kNoModuleCall);
}

}  // namespace

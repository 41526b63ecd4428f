// The built Windows images as a host's loader sees them: 64-bit DLLs whose export directory names
// the DLL and lists exactly the FFGL entry points (plus the test plugin's test-only ones), and which,
// like the glintary tool, import nothing but DLLs every Windows machine has. The live window may
// also import the DLLs that ship beside it (liblo's), which import only Windows' own DLLs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pe_image.h"

namespace {

// Run in bin/, beside the images.
struct ModuleCase {
    const char* file;
    std::vector<std::string> exports;  // sorted, as the export table keeps them
};

const ModuleCase kModules[] = {
    {"Ovrin_Glintary.dll", {"SetLogCallback", "plugMain"}},
    {"fx_plain_plugin.dll", {"SetLogCallback", "plugMain"}},
    {"fx_test_plugin.dll",
     {"SetLogCallback", "fxtest_setBuildFails", "fxtest_setClock", "fxtest_setLoaderFailure", "fxtest_snapshot",
      "plugMain"}},
};

// DLLs of Windows itself. The C runtime is msvcrt.dll, part of every Windows since XP; the
// compiler's runtime DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) are not on this list:
// they are linked in statically.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "msvcrt.dll"};
// The live window's window library (GLFW) and its GUI (Dear ImGui) also use the shell (dropped
// files) and the input method (text fields); the rest of what they use they load when it is there.
// Its MIDI and OSC libraries (RtMidi on WinMM, liblo on Winsock) use Windows' multimedia, socket and
// IP helper DLLs.
const std::set<std::string> kWindowDlls = {"shell32.dll", "imm32.dll", "winmm.dll", "ws2_32.dll", "iphlpapi.dll"};

// The DLLs built to ship beside the live window (the release zip carries them): liblo's, when the
// build makes it. CMake names them, separated by ';'.
#ifdef LIVE_WINDOW_DLLS
const char* const kLiveWindowDllList = LIVE_WINDOW_DLLS;
#else
const char* const kLiveWindowDllList = "";
#endif

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

pe::Image read(const std::string& file) {
    pe::Image image;
    std::string error;
    EXPECT_TRUE(pe::readImage(file, &image, &error)) << error;
    return image;
}

TEST(PeImage, ModulesAre64BitDllsExportingExactlyTheirEntryPoints) {
    for (const ModuleCase& c : kModules) {
        SCOPED_TRACE(c.file);
        const pe::Image image = read(c.file);
        EXPECT_EQ(image.machine, pe::kMachineAmd64);
        EXPECT_EQ(image.magic, pe::kMagicPe32Plus);
        EXPECT_TRUE(image.isDll);
        ASSERT_TRUE(image.hasExports);
        EXPECT_EQ(image.exportName, c.file);
        // Undecorated names only, and no entry reachable by ordinal alone.
        EXPECT_EQ(image.exports, c.exports);
        EXPECT_EQ(image.exportedFunctions, c.exports.size());
    }
}

std::set<std::string> importsOf(const std::string& file) {
    std::set<std::string> imports;
    for (const std::string& dll : read(file).imports) imports.insert(lower(dll));
    return imports;
}

// The file names in kLiveWindowDllList, as in bin/.
std::vector<std::string> liveWindowDlls() {
    std::vector<std::string> files;
    std::istringstream list(kLiveWindowDllList);
    for (std::string file; std::getline(list, file, ';');)
        if (!file.empty()) files.push_back(file);
    return files;
}

TEST(PeImage, ModulesAndToolImportOnlySystemDlls) {
    std::vector<std::string> files = {"glintary.exe"};
    for (const ModuleCase& c : kModules) files.push_back(c.file);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::set<std::string> imports = importsOf(file);
        for (const std::string& dll : imports) EXPECT_TRUE(kSystemDlls.count(dll)) << dll << " is not a system DLL";
        // Every one of them draws through OPENGL32 and starts from KERNEL32.
        EXPECT_TRUE(imports.count("kernel32.dll"));
        EXPECT_TRUE(imports.count("opengl32.dll"));
    }
}

// The live window carries GLFW, Dear ImGui, RtMidi and the C++ runtime inside, and finds liblo
// beside it; it is a GUI program, the tool a console one.
TEST(PeImage, LiveWindowImportsOnlySystemDllsAndTheOnesBesideItAndIsAGuiProgram) {
    std::set<std::string> beside;
    for (const std::string& file : liveWindowDlls()) {
        EXPECT_TRUE(std::ifstream(file).good()) << file << " is not in bin/";
        beside.insert(lower(file));
    }
    const std::set<std::string> imports = importsOf("glintary-live.exe");
    for (const std::string& dll : imports)
        EXPECT_TRUE(kSystemDlls.count(dll) || kWindowDlls.count(dll) || beside.count(dll))
            << dll << " is neither a system DLL nor shipped beside glintary-live.exe";
    // Each of these is needed by the window itself (GLFW's window, input and drawing).
    for (const char* dll : {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"})
        EXPECT_TRUE(imports.count(dll)) << dll;
    EXPECT_EQ(read("glintary-live.exe").subsystem, pe::kSubsystemGui);
    EXPECT_EQ(read("glintary.exe").subsystem, pe::kSubsystemConsole);
}

// The DLLs beside the live window bring nothing that a Windows machine lacks: 64-bit DLLs named so
// in their export directory, importing only Windows' DLLs (the C runtime, winpthreads and libgcc
// linked in). A program linked against them loads them from beside itself, as the live window
// will once it calls them (until then the linker drops the import): the control libraries' test,
// which the Windows checks run, imports each of them.
TEST(PeImage, DllsBesideTheLiveWindowImportOnlySystemDllsAndAreLoadedFromBesideTheirUser) {
    const std::vector<std::string> files = liveWindowDlls();
    if (files.empty()) GTEST_SKIP() << "this build makes no DLL for the live window (no liblo sources)";
    const std::set<std::string> testImports = importsOf("control_libraries_tests.exe");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const pe::Image image = read(file);
        EXPECT_EQ(image.machine, pe::kMachineAmd64);
        EXPECT_EQ(image.magic, pe::kMagicPe32Plus);
        EXPECT_TRUE(image.isDll);
        EXPECT_EQ(image.exportName, file);
        for (const std::string& dll : importsOf(file))
            EXPECT_TRUE(kSystemDlls.count(dll) || kWindowDlls.count(dll)) << dll << " is not a system DLL";
        EXPECT_TRUE(testImports.count(lower(file))) << "control_libraries_tests.exe does not import " << file;
    }
}

}  // namespace

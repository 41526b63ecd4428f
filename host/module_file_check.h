// The module file checks behind host::moduleFileProblem (platform.h), one per file format. Each
// answers "" when the file may go to that format's loader, or when it does not exist (the loader
// then says so in its own words); otherwise why not, worded to follow the quoted file name.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// What any module file must be: a regular file with bytes in it ("is a folder", "is empty", ...).
std::string fileKindProblem(const std::string& path);
// The furthest byte a file's headers say it has, and the part of the file that ends there.
struct FileExtent {
    std::string part;
    uint64_t end = 0;
    void reach(const std::string& what, uint64_t offset, uint64_t length);  // saturates at 2^64 - 1
};

// "is cut short: its <part> ends at byte <end> (<size> of <end> bytes)".
std::string cutShort(const std::string& part, uint64_t end, uint64_t size);

// An ELF shared object for this processor: 64-bit, this machine, every loadable segment, the
// dynamic section and the section headers inside the file. Linux builds only.
std::string elfModuleProblem(const std::string& path);
// A PE DLL for x64: DOS and PE headers, the section table and every section's bytes inside the
// file. Reads bytes only, so it is built (and tested) on every platform.
std::string peModuleProblem(const std::string& path);

}  // namespace host

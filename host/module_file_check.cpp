// The checks every module file gets, and the PE one: the Windows loader refuses most broken DLLs
// itself, but in words of its own; a host says the same thing for the same fault on every platform.
#include "host/module_file_check.h"

#include "host/file_bytes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace host {

// The order matters: a missing file has to pass before the regular file test, which would
// otherwise refuse it, and the size is asked only of a regular file.
std::string fileKindProblem(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return "";  // the loader names the missing file
    if (std::filesystem::is_directory(status)) return "is a folder";
    if (!std::filesystem::is_regular_file(status)) return "is not a module file (not a regular file)";
    if (std::filesystem::file_size(path, error) == 0 && !error) return "is empty";
    return "";
}

std::string cutShort(const std::string& part, uint64_t end, uint64_t size) {
    return "is cut short: its " + part + " ends at byte " + std::to_string(end) + " (" + std::to_string(size) + " of " +
           std::to_string(end) + " bytes)";
}

// Keeps the maximum over all calls. The comparison is strict, so on a tie the part named first
// stays: after a part ending at 1536, another ending at 1536 or at 1200 changes nothing.
void FileExtent::reach(const std::string& what, uint64_t offset, uint64_t length) {
    // Tested by subtraction, because a sum that wrapped round would come out small and hide an
    // absurd length.
    const uint64_t last =
        length > std::numeric_limits<uint64_t>::max() - offset ? std::numeric_limits<uint64_t>::max() : offset + length;
    if (last > end) part = what, end = last;
}

namespace {

constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint64_t kDosHeaderSize = 64;
constexpr uint64_t kLfanewOffset = 0x3C;
constexpr uint64_t kFileHeaderSize = 24;  // "PE\0\0" and IMAGE_FILE_HEADER
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint64_t kSymbolSize = 18;
constexpr uint64_t kSecurityDirectoryOffset = 144;  // in a PE32+ optional header: data directory 4

// Assembles little-endian values byte by byte, so neither alignment nor the host's byte order
// matters: the bytes 64 86 give 0x8664.
uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a high top byte shifted by 24 would
    // run into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const char* peMachineName(uint16_t machine) {
    switch (machine) {
    case 0xAA64: return "ARM64";
    case 0x1C0:
    case 0x1C4: return "ARM";
    case 0x200: return "Itanium";
    case 0x5064: return "RISC-V";
    default: return "another processor";
    }
}

// A section's name: its 8 bytes, or for a longer name ("/113": an offset into the COFF string
// table, as the debug sections of a DLL built with debug information have) the name it points to.
std::string sectionName(FileBytes& file, const unsigned char* section, uint16_t index, uint32_t symbols,
                        uint32_t symbolCount) {
    const std::string name(reinterpret_cast<const char*>(section), strnlen(reinterpret_cast<const char*>(section), 8));
    if (name.size() < 2 || name[0] != '/' || name.find_first_not_of("0123456789", 1) != std::string::npos) return name;
    const uint64_t offset = std::stoull(name.substr(1));
    if (symbols != 0 && offset >= 4) {
        char text[64] = {};
        const uint64_t at = symbols + uint64_t(symbolCount) * kSymbolSize + offset;
        const uint64_t size = file.size();
        if (at < size) {
            const uint64_t length = std::min<uint64_t>(sizeof text - 1, size - at);
            if (file.read(at, reinterpret_cast<unsigned char*>(text), length) && strnlen(text, length) > 0)
                return std::string(text, strnlen(text, length));
        }
    }
    // A cut file has lost its string table (it lies at the end): the section is named by its place.
    return "number " + std::to_string(index + 1) + " (its long name lies in the string table, past the file's end)";
}

}  // namespace

std::string peModuleProblem(const std::string& path) {
    if (std::string kind = fileKindProblem(path); !kind.empty()) return kind;
    FileBytes file(path);
    if (!file.isOpen()) return "";
    const uint64_t size = file.size();
    unsigned char dos[kDosHeaderSize] = {};
    if (!file.read(0, dos, size < 2 ? size : 2) || size < 2 || dos[0] != 'M' || dos[1] != 'Z')
        return "is not a module file";
    if (!file.read(0, dos, kDosHeaderSize)) return cutShort("DOS header", kDosHeaderSize, size);
    const uint64_t pe = u32(dos + kLfanewOffset);
    unsigned char header[kFileHeaderSize];
    if (!file.read(pe, header, kFileHeaderSize)) return cutShort("PE header", pe + kFileHeaderSize, size);
    if (std::memcmp(header, "PE\0\0", 4) != 0) return "is not a module file";
    const uint16_t machine = u16(header + 4);
    if (machine == kMachineI386) return "is a 32-bit module";
    if (machine != kMachineAmd64)
        return std::string("is built for ") + peMachineName(machine) + " (machine " + std::to_string(machine) + ")";
    const uint16_t sections = u16(header + 6);
    const uint32_t symbols = u32(header + 8 + 4);
    const uint32_t symbolCount = u32(header + 12 + 4);
    const uint16_t optionalSize = u16(header + 20);

    FileExtent extent;
    extent.reach("optional header", pe + kFileHeaderSize, optionalSize);
    unsigned char magic[2];
    if (extent.end <= size && optionalSize >= 2 && file.read(pe + kFileHeaderSize, magic, 2)) {
        if (u16(magic) == kMagicPe32) return "is a 32-bit module";
        if (u16(magic) != kMagicPe32Plus) return "is not a module file";
    }
    const uint64_t table = pe + kFileHeaderSize + optionalSize;
    extent.reach("section table", table, sections * kSectionHeaderSize);
    if (extent.end > size) return cutShort(extent.part, extent.end, size);
    for (uint16_t i = 0; i < sections; ++i) {
        unsigned char section[kSectionHeaderSize];
        if (!file.read(table + i * kSectionHeaderSize, section, kSectionHeaderSize)) break;
        const uint32_t rawSize = u32(section + 16);
        if (rawSize > 0)
            extent.reach("section " + sectionName(file, section, i, symbols, symbolCount), u32(section + 20), rawSize);
    }
    if (extent.end > size) return cutShort(extent.part, extent.end, size);
    unsigned char directory[8];
    if (optionalSize >= kSecurityDirectoryOffset + 8 &&
        file.read(pe + kFileHeaderSize + kSecurityDirectoryOffset, directory, 8) && u32(directory + 4) > 0)
        extent.reach("signature", u32(directory), u32(directory + 4));
    if (symbols != 0) {
        // The COFF symbol table, then its string table, whose first four bytes give its size.
        const uint64_t strings = symbols + uint64_t(symbolCount) * kSymbolSize;
        extent.reach("symbol table", strings, 4);
        unsigned char length[4];
        if (file.read(strings, length, 4)) extent.reach("symbol table", strings, u32(length));
    }
    if (extent.end > size) return cutShort(extent.part, extent.end, size);
    return "";
}

}  // namespace host

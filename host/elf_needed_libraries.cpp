// The ELF reader on Linux: neededLibraries (the DT_NEEDED entries of a module) and the module
// file check, both read from the file itself (the module is not loaded for this). Every offset and
// size in the file is checked against the file before it is used: the file may be anything a user
// names.
#include "host/file_bytes.h"
#include "host/module_file_check.h"
#include "host/platform.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

namespace host {
namespace {

// Gathers the structure types of one ELF class under common names, so readNeeded is written once
// and compiled for both layouts.
struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Phdr = Elf64_Phdr;
    using Dyn = Elf64_Dyn;
};
struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Phdr = Elf32_Phdr;
    using Dyn = Elf32_Dyn;
};

using ElfFile = FileBytes;

// Returns false so that a caller can set the reason and leave in one statement; why must not be
// null.
bool fail(std::string* why, const char* text) {
    *why = text;
    return false;
}

// Expects the caller to have checked the magic bytes, the class and the byte order, because fields
// are used just as they lie in the file. Names are appended as they are found, so a failure can
// leave some behind, which neededLibraries clears.
template <class Elf>
bool readNeeded(ElfFile& file, std::vector<std::string>* names, std::string* why) {
    typename Elf::Ehdr header;
    if (!file.read(0, &header, sizeof header)) return fail(why, "truncated ELF header");
    // The table is read in one go as an array, which is right only if the file's entries have
    // exactly this size.
    if (header.e_phentsize != sizeof(typename Elf::Phdr)) return fail(why, "unexpected program header size");

    // The count is a 16-bit field, so even a damaged header cannot ask for more than 65535 entries
    // here.
    std::vector<typename Elf::Phdr> segments(header.e_phnum);
    if (!file.read(header.e_phoff, segments.data(), uint64_t(header.e_phnum) * sizeof(typename Elf::Phdr)))
        return fail(why, "truncated program headers");

    const typename Elf::Phdr* dynamic = nullptr;
    for (const auto& segment : segments)
        if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
    if (!dynamic) return true;  // statically linked: needs nothing

    // Checked before the vector is sized, so a corrupt length cannot demand more memory than the
    // file has bytes.
    if (dynamic->p_filesz > file.size()) return fail(why, "truncated dynamic section");
    // The division drops an incomplete entry at the end: 40 bytes hold two 16-byte entries of the
    // 64-bit class.
    std::vector<typename Elf::Dyn> entries(dynamic->p_filesz / sizeof(typename Elf::Dyn));
    if (!file.read(dynamic->p_offset, entries.data(), entries.size() * sizeof(typename Elf::Dyn)))
        return fail(why, "truncated dynamic section");
    uint64_t stringsAddress = 0, stringsSize = 0;
    // Entries may come in any order, so the names' offsets are collected first and looked up once
    // the string table is known.
    std::vector<uint64_t> neededOffsets;
    for (const auto& entry : entries) {
        // DT_NULL ends the list; what follows it in the section is padding.
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED) neededOffsets.push_back(entry.d_un.d_val);
        if (entry.d_tag == DT_STRTAB) stringsAddress = entry.d_un.d_ptr;
        if (entry.d_tag == DT_STRSZ) stringsSize = entry.d_un.d_val;
    }
    if (neededOffsets.empty()) return true;

    // DT_STRTAB is an address in memory: the loadable segment that holds it gives its file offset.
    uint64_t stringsOffset = std::numeric_limits<uint64_t>::max();
    for (const auto& segment : segments) {
        if (segment.p_type != PT_LOAD) continue;
        // Subtracting after the first comparison avoids the overflow that adding address and size
        // could cause. For a segment at address 0x1000 and file offset 0x800, a table at 0x1200
        // lies at file offset 0xA00.
        if (stringsAddress >= segment.p_vaddr && stringsAddress - segment.p_vaddr < segment.p_filesz) {
            stringsOffset = segment.p_offset + (stringsAddress - segment.p_vaddr);
            // The table cannot extend past the bytes this segment has in the file, whatever
            // DT_STRSZ says.
            stringsSize = std::min<uint64_t>(stringsSize, segment.p_filesz - (stringsAddress - segment.p_vaddr));
        }
    }
    if (stringsOffset == std::numeric_limits<uint64_t>::max() || stringsSize == 0 || stringsSize > file.size())
        return fail(why, "no string table for the needed libraries");
    std::vector<char> strings(stringsSize + 1, '\0');  // the extra zero ends a string cut at the table's end
    if (!file.read(stringsOffset, strings.data(), stringsSize)) return fail(why, "truncated string table");
    for (uint64_t offset : neededOffsets) {
        // Only the start of a name needs checking, as the extra zero stops any name that begins
        // inside the table.
        if (offset >= stringsSize) return fail(why, "needed-library name outside the string table");
        names->emplace_back(strings.data() + offset);
    }
    return true;
}

#if defined(__x86_64__)
// Chosen when the host is compiled: a module runs inside this process and must be built for the
// same processor.
constexpr uint16_t kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kThisMachine = EM_AARCH64;
#else
#error "the module file check needs this processor's ELF machine number"
#endif

// Serves only the message; the caller adds the number, so an unlisted processor can still be
// identified.
const char* elfMachineName(uint16_t machine) {
    switch (machine) {
    case EM_386: return "32-bit x86";
    case EM_X86_64: return "x86-64";
    case EM_ARM: return "ARM";
    case EM_AARCH64: return "ARM64";
    case EM_RISCV: return "RISC-V";
    case EM_PPC64: return "PowerPC64";
    case EM_S390: return "IBM Z";
    case EM_MIPS: return "MIPS";
    default: return "another processor";
    }
}

// ET_DYN is absent because the caller accepts that type and asks only about the others.
const char* elfTypeName(uint16_t type) {
    switch (type) {
    case ET_REL: return "an object file";
    case ET_EXEC: return "a program";
    case ET_CORE: return "a core dump";
    default: return "of an unknown ELF type";
    }
}

}  // namespace

// Returns a phrase that continues a sentence about the file, or an empty string when no problem
// was found. The tests run from the general to the particular, and each relies on those before it:
// fields of the 64-bit header are read only after the class and byte order are known.
std::string elfModuleProblem(const std::string& path) {
    if (std::string kind = fileKindProblem(path); !kind.empty()) return kind;
    ElfFile file(path);
    // A file that cannot be opened also gives the empty string, so an empty result does not prove
    // that the contents were examined.
    if (!file.isOpen()) return "";
    const uint64_t size = file.size();
    unsigned char ident[EI_NIDENT] = {};
    // The four magic bytes are judged on their own, so a short text file is called no module,
    // while a 10-byte file that starts with them is reported as cut short.
    if (size < SELFMAG || !file.read(0, ident, SELFMAG) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return "is not a module file";
    if (!file.read(0, ident, EI_NIDENT)) return cutShort("header", sizeof(Elf64_Ehdr), size);
    if (ident[EI_CLASS] == ELFCLASS32) return "is a 32-bit module";
    if (ident[EI_CLASS] != ELFCLASS64) return "is not a module file (unknown ELF class)";
    if (ident[EI_DATA] != ELFDATA2LSB) return "is a big-endian module";
    Elf64_Ehdr header;
    if (!file.read(0, &header, sizeof header)) return cutShort("header", sizeof header, size);
    if (header.e_machine != kThisMachine)
        return std::string("is built for ") + elfMachineName(header.e_machine) + " (machine " +
               std::to_string(header.e_machine) + ")";
    // Shared objects have the type ET_DYN. Position-independent programs carry it as well and pass
    // this test.
    if (header.e_type != ET_DYN) return std::string("is not a module: it is ") + elfTypeName(header.e_type);
    if (header.e_phnum == 0) return "is not a module: it has no loadable segment";
    if (header.e_phentsize != sizeof(Elf64_Phdr)) return "is not a module file (unexpected program header size)";

    // The parts in the order the loader needs them: the first that does not fit is named.
    FileExtent extent{"header", sizeof header};
    // The count is widened to 64 bits before the multiplication. The size test that follows must
    // come before the table is allocated and read.
    extent.reach("program header table", header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr));
    if (extent.end > size) return cutShort(extent.part, extent.end, size);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!file.read(header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr))) return "cannot be read";
    const struct {
        uint32_t type;
        const char* part;
    } kinds[] = {{PT_LOAD, "loadable segment"}, {PT_DYNAMIC, "dynamic section"}};
    // The outer loop goes by kind, so all loadable segments are tested before the dynamic section,
    // whatever their order in the table.
    for (const auto& kind : kinds) {
        for (const Elf64_Phdr& segment : segments)
            if (segment.p_type == kind.type) extent.reach(kind.part, segment.p_offset, segment.p_filesz);
        if (extent.end > size) return cutShort(extent.part, extent.end, size);
    }
    // An offset of 0 means the file has no section header table, which is allowed: loading relies
    // on the program headers.
    if (header.e_shoff != 0)
        extent.reach("section header table", header.e_shoff, uint64_t(header.e_shnum) * header.e_shentsize);
    if (extent.end > size) return cutShort(extent.part, extent.end, size);
    return "";
}

// names must not be null and is emptied first, so on success it holds only this module's entries;
// a module that needs nothing succeeds with an empty list. error may be null.
bool neededLibraries(const std::string& modulePath, std::vector<std::string>* names, std::string* error) {
    names->clear();
    ElfFile file(modulePath);
    std::string why;
    unsigned char ident[EI_NIDENT] = {};
    if (!file.isOpen()) {
        why = "cannot open the file";
    } else if (!file.read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
        why = "not an ELF file";
    } else if (ident[EI_DATA] != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB)) {
        why = "ELF file of the other byte order";
    } else if (ident[EI_CLASS] == ELFCLASS64) {
        // On failure readNeeded has set the reason, and control falls through to the shared ending
        // below.
        if (readNeeded<Elf64>(file, names, &why)) return true;
    } else if (ident[EI_CLASS] == ELFCLASS32) {
        if (readNeeded<Elf32>(file, names, &why)) return true;
    } else {
        why = "unknown ELF class";
    }
    // A bad offset may come after good ones, so names already added are dropped and a failed call
    // never returns part of a list.
    names->clear();
    if (error) *error = modulePath + ": cannot read the needed libraries: " + why;
    return false;
}

}  // namespace host

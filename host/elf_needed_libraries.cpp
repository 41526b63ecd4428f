// neededLibraries on Linux: the DT_NEEDED entries of an ELF module, read from the file itself (the
// module is not loaded for this). Every offset and size in the file is checked against the file
// before it is used: the file may be anything a user names.
#include "host/platform.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

namespace host {
namespace {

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

class ElfFile {
public:
    explicit ElfFile(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            size_ = static_cast<uint64_t>(in_.tellg());
        }
    }
    bool isOpen() const { return static_cast<bool>(in_); }
    uint64_t size() const { return size_; }

    // Reads count bytes at offset; false when they are not all inside the file.
    bool read(uint64_t offset, void* out, uint64_t count) {
        if (offset > size_ || count > size_ - offset) return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<uint64_t>(in_.gcount()) == count;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

bool fail(std::string* why, const char* text) {
    *why = text;
    return false;
}

template <class Elf>
bool readNeeded(ElfFile& file, std::vector<std::string>* names, std::string* why) {
    typename Elf::Ehdr header;
    if (!file.read(0, &header, sizeof header)) return fail(why, "truncated ELF header");
    if (header.e_phentsize != sizeof(typename Elf::Phdr)) return fail(why, "unexpected program header size");

    std::vector<typename Elf::Phdr> segments(header.e_phnum);
    if (!file.read(header.e_phoff, segments.data(), uint64_t(header.e_phnum) * sizeof(typename Elf::Phdr)))
        return fail(why, "truncated program headers");

    const typename Elf::Phdr* dynamic = nullptr;
    for (const auto& segment : segments)
        if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
    if (!dynamic) return true;  // statically linked: needs nothing

    if (dynamic->p_filesz > file.size()) return fail(why, "truncated dynamic section");
    std::vector<typename Elf::Dyn> entries(dynamic->p_filesz / sizeof(typename Elf::Dyn));
    if (!file.read(dynamic->p_offset, entries.data(), entries.size() * sizeof(typename Elf::Dyn)))
        return fail(why, "truncated dynamic section");
    uint64_t stringsAddress = 0, stringsSize = 0;
    std::vector<uint64_t> neededOffsets;
    for (const auto& entry : entries) {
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
        if (stringsAddress >= segment.p_vaddr && stringsAddress - segment.p_vaddr < segment.p_filesz) {
            stringsOffset = segment.p_offset + (stringsAddress - segment.p_vaddr);
            stringsSize = std::min<uint64_t>(stringsSize, segment.p_filesz - (stringsAddress - segment.p_vaddr));
        }
    }
    if (stringsOffset == std::numeric_limits<uint64_t>::max() || stringsSize == 0 || stringsSize > file.size())
        return fail(why, "no string table for the needed libraries");
    std::vector<char> strings(stringsSize + 1, '\0');  // the extra zero ends a string cut at the table's end
    if (!file.read(stringsOffset, strings.data(), stringsSize)) return fail(why, "truncated string table");
    for (uint64_t offset : neededOffsets) {
        if (offset >= stringsSize) return fail(why, "needed-library name outside the string table");
        names->emplace_back(strings.data() + offset);
    }
    return true;
}

}  // namespace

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
        if (readNeeded<Elf64>(file, names, &why)) return true;
    } else if (ident[EI_CLASS] == ELFCLASS32) {
        if (readNeeded<Elf32>(file, names, &why)) return true;
    } else {
        why = "unknown ELF class";
    }
    names->clear();
    if (error) *error = modulePath + ": cannot read the needed libraries: " + why;
    return false;
}

}  // namespace host

/*
 * Reads a PE image from disk without loading it as a module, and records its machine, subsystem,
 * exports and imports. The whole file is held in memory behind bounds-checked reads, and the
 * section table turns the addresses stored in the image into file offsets. Headers come first,
 * because they give the place of the section table, which must be read before a directory can be
 * followed. A read outside the file or an address outside the sections throws, and the entry point
 * turns that into an error text and a false result.
 */
#include "pe_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pe {
namespace {

// Fixed offsets of the PE/COFF format (Microsoft's "PE Format" description).
constexpr size_t kDosPeOffset = 0x3C;  // e_lfanew: file offset of "PE\0\0"
constexpr size_t kFileHeaderSize = 20;
constexpr uint16_t kFileDll = 0x2000;         // IMAGE_FILE_DLL
constexpr size_t kPe32PlusDirectories = 112;  // data directories in a PE32+ optional header
constexpr size_t kSectionHeaderSize = 40;
// Indexes into the data directory table, whose entries are 8 bytes each.
constexpr uint32_t kExportDirectory = 0, kImportDirectory = 1, kDelayImportDirectory = 13;

// Owns the file's bytes and reads little-endian values at file offsets, not at image addresses.
class Reader {
public:
    explicit Reader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Subtracting after the first test avoids offset + size, which could wrap. With 10 bytes,
    // offset 8 and size 4 fail because 4 is more than the 2 left.
    bool fits(size_t offset, size_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }
    uint16_t u16(size_t offset) const {
        if (!fits(offset, 2)) throw std::out_of_range("u16");
        return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    // The bytes 50 45 00 00 give 0x4550 and 0, so 0x00004550. The cast comes before the shift
    // because a uint16_t would be promoted to int, where a high top half overflows.
    uint32_t u32(size_t offset) const { return u16(offset) | static_cast<uint32_t>(u16(offset + 2)) << 16; }
    std::string text(size_t offset) const {
        std::string s;
        for (size_t i = offset;; ++i) {
            if (!fits(i, 1)) throw std::out_of_range("text");
            if (bytes_[i] == 0) return s;
            s += static_cast<char>(bytes_[i]);
        }
    }

private:
    std::vector<uint8_t> bytes_;
};

struct Section {
    uint32_t address, size, fileOffset;
};

class Layout {
public:
    Layout(const Reader& r, size_t firstSection, uint16_t count) {
        for (uint16_t i = 0; i < count; ++i) {
            const size_t h = firstSection + i * kSectionHeaderSize;
            // The larger of the virtual and raw sizes is taken as the section's extent, since
            // either can exceed the other.
            const uint32_t virtualSize = r.u32(h + 8), rawSize = r.u32(h + 16);
            sections_.push_back({r.u32(h + 12), virtualSize > rawSize ? virtualSize : rawSize, r.u32(h + 20)});
        }
    }
    // File offset of a relative virtual address.
    size_t offset(uint32_t rva) const {
        // A section at 0x1000 with size 0x200 and file offset 0x400 maps 0x1010 to 0x410. Testing
        // the start first keeps the subtraction from wrapping.
        for (const Section& s : sections_)
            if (rva >= s.address && rva - s.address < s.size) return size_t(s.fileOffset) + (rva - s.address);
        throw std::out_of_range("address outside every section");
    }

private:
    std::vector<Section> sections_;
};

void readExports(const Reader& r, const Layout& layout, uint32_t rva, Image* image) {
    const size_t d = layout.offset(rva);
    image->hasExports = true;
    image->exportName = r.text(layout.offset(r.u32(d + 12)));
    image->exportedFunctions = r.u32(d + 20);
    const uint32_t names = r.u32(d + 24);
    // With no names the table address is not looked up, as it may be zero and would then throw.
    // Functions exported by ordinal alone count in exportedFunctions but add no name.
    const size_t nameTable = names ? layout.offset(r.u32(d + 32)) : 0;
    for (uint32_t i = 0; i < names; ++i) image->exports.push_back(r.text(layout.offset(r.u32(nameTable + 4 * i))));
}

// Import descriptors are 20 bytes with the DLL name at +12; delay-import descriptors are 32 bytes
// with it at +4. Both tables end with an all-zero descriptor.
void readImports(const Reader& r, const Layout& layout, uint32_t rva, size_t stride, size_t nameField, Image* image) {
    // The zero name field is the only normal end; a table without one runs on until a read or
    // lookup throws.
    for (size_t d = layout.offset(rva);; d += stride) {
        const uint32_t name = r.u32(d + nameField);
        if (name == 0) return;
        image->imports.push_back(r.text(layout.offset(name)));
    }
}

}  // namespace

// The image is untouched if the file cannot be opened, and may be partly filled if parsing fails.
// The error is written only on failure.
bool readImage(const std::string& path, Image* image, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    Reader r(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    *image = Image{};
    try {
        if (r.u16(0) != 0x5A4D) throw std::runtime_error("no MZ signature");
        const size_t pe = r.u32(kDosPeOffset);
        if (r.u32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
        const size_t fileHeader = pe + 4;
        image->machine = r.u16(fileHeader);
        const uint16_t sectionCount = r.u16(fileHeader + 2);
        const uint16_t optionalSize = r.u16(fileHeader + 16);
        image->isDll = (r.u16(fileHeader + 18) & kFileDll) != 0;
        const size_t optional = fileHeader + kFileHeaderSize;
        image->magic = r.u16(optional);
        // Other formats still succeed, with just the machine, DLL flag and magic set.
        if (image->magic != kMagicPe32Plus) return true;  // the fields below are laid out for PE32+ only
        image->subsystem = r.u16(optional + 68);

        // The section table follows the optional header, so its start depends on the size the file
        // header states.
        const Layout layout(r, optional + optionalSize, sectionCount);
        const uint32_t directoryCount = r.u32(optional + kPe32PlusDirectories - 4);
        // An index beyond the stated count reads as 0, the same as an absent directory, so both
        // are skipped below.
        auto directory = [&](uint32_t index) {
            return index < directoryCount ? r.u32(optional + kPe32PlusDirectories + 8 * index) : 0u;
        };
        if (uint32_t rva = directory(kExportDirectory)) readExports(r, layout, rva, image);
        // Ordinary and delayed imports go into one list, ordinary ones first.
        if (uint32_t rva = directory(kImportDirectory)) readImports(r, layout, rva, 20, 12, image);
        if (uint32_t rva = directory(kDelayImportDirectory)) readImports(r, layout, rva, 32, 4, image);
    } catch (const std::exception& e) {
        *error = path + " is not a well-formed PE image: " + e.what();
        return false;
    }
    return true;
}

}  // namespace pe

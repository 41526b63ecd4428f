// A reader of the PE facts a Windows host relies on when it loads a plugin: machine, image kind,
// export directory and the DLLs the image imports. Reads the file's bytes; loads nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe {

constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMagicPe32Plus = 0x20B;  // optional-header magic of 64-bit images
constexpr uint16_t kSubsystemGui = 2;       // a window program: started from Explorer, no console
constexpr uint16_t kSubsystemConsole = 3;

struct Image {
    uint16_t machine = 0;
    uint16_t magic = 0;
    bool isDll = false;      // IMAGE_FILE_DLL in the file header's characteristics
    uint16_t subsystem = 0;  // of PE32+ images
    bool hasExports = false;
    std::string exportName;            // the export directory's own name of the module
    uint32_t exportedFunctions = 0;    // entries of the export address table, named or not
    std::vector<std::string> exports;  // exported names, in the table's (sorted) order
    std::vector<std::string> imports;  // DLL names of the import and delay-import tables
};

// False and *error when the file cannot be read or is not a well-formed PE image.
bool readImage(const std::string& path, Image* image, std::string* error);

}  // namespace pe

// glintary-thumbnail-words IN.png OUT.inc: a build step. The picture (the plugin's own, rendered by
// `glintary render` through the module built without a thumbnail) becomes C++ text of its pixels,
// one 0xRRGGBBAA word each, top row first, for effect/GlintaryThumbnail.cpp to embed. OUT is left
// untouched when it already holds the same text, so nothing that includes it is rebuilt.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/replace_file.h"
#include "media/picture.h"
#include "media/picture_conversion.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glintary-thumbnail-words IN.png OUT.inc\n");
        return 2;
    }
    tools::Picture picture;
    std::string error;
    if (!tools::loadPicture(argv[1], &picture, &error)) {
        std::fprintf(stderr, "glintary-thumbnail-words: %s\n", error.c_str());
        return 1;
    }
    std::ostringstream text;
    text << "// Made by the build (glintary-thumbnail-words) from the plugin's own picture: not to be edited.\n"
         << "constexpr uint32_t kThumbnailWidth = " << picture.width << ", kThumbnailHeight = " << picture.height
         << ";\nconstexpr uint32_t kThumbnailPixels[] = {\n";
    const std::vector<uint32_t> words = tools::pixelWords(picture);
    for (std::size_t i = 0; i < words.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%08Xu,", static_cast<unsigned>(words[i]));
        text << (i % 8 == 0 ? "    " : " ") << word << (i % 8 == 7 || i + 1 == words.size() ? "\n" : "");
    }
    text << "};\n";

    std::ifstream existing(argv[2], std::ios::binary);
    std::ostringstream before;
    before << existing.rdbuf();
    if (existing && before.str() == text.str()) return 0;
    if (!tools::writeFileWhole(argv[2], text.str(), &error)) {
        std::fprintf(stderr, "glintary-thumbnail-words: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}

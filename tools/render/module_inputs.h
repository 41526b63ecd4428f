// The inputs a module is given, as its kind asks: an effect one picture, a mixer two, a source none.
// Each input is a file (a picture, a video, an image sequence) or "@test", the built-in test picture.
#pragma once

#include <string>
#include <vector>

#include "media/picture.h"
#include "render/plugin_setup.h"

namespace tools {

// The input argument that stands for the built-in test picture.
inline constexpr const char* kTestPictureInput = "@test";
inline bool isTestPictureInput(const std::string& input) { return input == kTestPictureInput; }

// Checks the input arguments against the module's counts and, when none are given, gives a
// module that needs inputs the test picture for each. False and a one-line *usageError, e.g.
// "the mixer 'Test Mixer' takes 2 inputs, got 1".
bool fitInputs(const PluginSetup& setup, std::vector<std::string>* inputs, std::string* usageError);

// The test picture for input `position`: the second is turned, so a mixer shows two pictures.
Picture testPictureFor(std::size_t position, int width, int height);

// A picture size; 0 x 0 when not given.
struct PictureSize {
    int width = 0, height = 0;
};

// Loads still inputs: pictures, and for "@test" the test picture in the size `given`, else that of
// the first input when it is a file, else `fallback`. False and *error when a file cannot be read.
bool loadStillInputs(const std::vector<std::string>& inputs, PictureSize given, PictureSize fallback,
                     std::vector<Picture>* pictures, std::string* error);

}  // namespace tools

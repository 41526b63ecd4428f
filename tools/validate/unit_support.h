// Pieces the check units share: premultiplied input pictures, frames with as many inputs as the
// module takes, random in-range parameter values, and short descriptions of parameters.
#pragma once

#include "check_unit.h"

#include "host/drivers/hostile_values.h"
#include "host/gl_objects.h"

#include <random>
#include <string>
#include <vector>

namespace validate {

// A premultiplied RGBA8 picture of width x height in an allocation of allocWidth x allocHeight.
// Variant 0: the drivers' test picture (bars, sweeps, shapes and a corner fading out, so keyed and
// blended paths run too). Variant 1: the same turned half a turn with red and blue swapped, for
// the input check.
host::InputTexture makePicture(const host::GlApi& gl, int variant, int width, int height, int allocWidth,
                               int allocHeight);
// The same picture in a texture of another format: GL_RGBA8, or GL_RGBA16F / GL_RGBA32F holding
// exactly the 8-bit values (v / 255), so every format carries one and the same picture.
host::InputTexture makePictureAs(const host::GlApi& gl, int variant, int width, int height, int allocWidth,
                                 int allocHeight, GLenum format);

// The test picture `variant` at width x height in an allocation of allocWidth x allocHeight whose
// unused part repeats the picture's last column and row, as clamping at the edge of a tight texture
// would read it: a module that filters across the used edge then reads what it reads in a tight
// texture. The texture holds the whole allocation; `usedRecord` gives the record a host sends.
host::InputTexture makeEdgePaddedPicture(const host::GlApi& gl, int variant, int width, int height, int allocWidth,
                                         int allocHeight);
FFGLTexture usedRecord(const host::InputTexture& padded, int width, int height);

// The inputs a frame of this module gets: `picture` repeated facts.inputs times.
class FrameInputs {
public:
    FrameInputs(const ModuleFacts& facts, const host::InputTexture& picture);
    FrameInputs(const ModuleFacts& facts, const FFGLTexture& record);
    // Code 17 through the session: the instance's framebuffer as HostFBO, contract checked after.
    FFResult render(host::HostSession& session, void* instance);
    // The same frame without any input (a host whose source has nothing yet).
    static FFResult renderWithoutInput(host::HostSession& session, void* instance);

private:
    std::vector<FFGLTexture> records_;
    std::vector<FFGLTexture*> pointers_;
};

// The first frame of a fresh instance of width x height: instantiate (18), one frame with `inputs`,
// read back, deinstantiate (19). Empty when instantiate failed; *result (when given) says how the
// frame was answered. First frames are what any module draws the same every time: its clock has
// not moved yet.
std::vector<uint8_t> firstFrame(UnitContext& context, FrameInputs& inputs, int width, int height,
                                FFResult* result = nullptr);

// Why frames of different instances or runs of this module cannot be compared: "the module
// animates by its own clock", "the module differs per instance" (from Options::variation); "" when
// they can. A check that compares such frames reports a note instead of a verdict by chance.
std::string notComparable(const UnitContext& context);
std::string describeVariation(Variation variation);  // as above; "" for Variation::Repeats
// The note of such a check: "not comparable: <why>" and, when given, what it did see.
Detail notComparableNote(const UnitContext& context, const std::string& seen);

// The largest difference of two RGBA8 pictures in any channel, 0..255 (255 when their sizes differ).
int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// "96x54"
std::string sizeText(int width, int height);

// "'Dot Size' (3)"
std::string parameterLabel(host::PluginModule& plugin, uint32_t index);

// A value inside the parameter's declared range; whole numbers for options, 0 or 1 for booleans.
float randomInRange(std::mt19937& random, const host::drivers::ParameterRange& parameter, uint32_t type);

// Sets every float parameter of the instance to a random in-range value; returns the settings
// made, for messages ("'Gain' (0)=0.31, ...", at most a few).
std::string setRandomValues(host::PluginModule& plugin, void* instance,
                            const std::vector<host::drivers::ParameterRange>& parameters, std::mt19937& random);

// "1.5", "nan", "-inf", "1e+30"
std::string floatText(float value);

// "1 colour", "3 colours"
std::string countOf(size_t count, const std::string& singular, const std::string& plural);

}  // namespace validate

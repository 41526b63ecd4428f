/*
 * Fills the host's table of GL function pointers from a context and turns GL enum values into text
 * for messages. The table must be loaded with the context current before a call goes through its
 * members, which start out null. The enum naming is independent of that: it reads a constant
 * table, so it works without a context or a loaded table.
 */
#include "host/gl_api.h"

#include "host/platform.h"

#include <cstdio>

namespace host {

// Loading does not stop at the first failure: the remaining members are still assigned, and those
// not found are null. A table for which this returned false must therefore not be used.
bool GlApi::load(GlContext& context, std::string* error) {
    const char* missing = nullptr;
    auto get = [&](const char* name) {
        void* p = context.procAddress(name);
        // Only the first failing name is kept. It points at a string literal, so it stays valid
        // for the message below.
        if (!p && !missing) missing = name;
        return p;
    };
// F(BINDTEXTURE, BindTexture) becomes BindTexture =
// reinterpret_cast<PFNGLBINDTEXTUREPROC>(get("glBindTexture")).
#define GLINTARY_HOST_GL_LOAD(infix, name) name = reinterpret_cast<PFNGL##infix##PROC>(get("gl" #name));
    GLINTARY_HOST_GL_FUNCTIONS(GLINTARY_HOST_GL_LOAD)
#undef GLINTARY_HOST_GL_LOAD
    if (missing && error) *error = std::string("GL entry point not available: ") + missing;
    return missing == nullptr;
}

std::string glEnumName(GLenum value) {
    struct Entry {
        GLenum value;
        const char* name;
    };
    static const Entry kNames[] = {
        {GL_NO_ERROR, "GL_NO_ERROR"},  // also GL_ZERO
        {GL_ONE, "GL_ONE"},
        {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
        {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
        {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
        {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
        {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},
        {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION"},
        {GL_SRC_COLOR, "GL_SRC_COLOR"},
        {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
        {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
        {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
        {GL_DST_ALPHA, "GL_DST_ALPHA"},
        {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
        {GL_DST_COLOR, "GL_DST_COLOR"},
        {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
        {GL_SRC_ALPHA_SATURATE, "GL_SRC_ALPHA_SATURATE"},
        {GL_CONSTANT_COLOR, "GL_CONSTANT_COLOR"},
        {GL_ONE_MINUS_CONSTANT_COLOR, "GL_ONE_MINUS_CONSTANT_COLOR"},
        {GL_CONSTANT_ALPHA, "GL_CONSTANT_ALPHA"},
        {GL_ONE_MINUS_CONSTANT_ALPHA, "GL_ONE_MINUS_CONSTANT_ALPHA"},
        {GL_FUNC_ADD, "GL_FUNC_ADD"},
        {GL_FUNC_SUBTRACT, "GL_FUNC_SUBTRACT"},
        {GL_FUNC_REVERSE_SUBTRACT, "GL_FUNC_REVERSE_SUBTRACT"},
        {GL_MIN, "GL_MIN"},
        {GL_MAX, "GL_MAX"},
        {GL_TEXTURE_1D, "GL_TEXTURE_1D"},
        {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
        {GL_TEXTURE_3D, "GL_TEXTURE_3D"},
        {GL_TEXTURE_1D_ARRAY, "GL_TEXTURE_1D_ARRAY"},
        {GL_TEXTURE_2D_ARRAY, "GL_TEXTURE_2D_ARRAY"},
        {GL_TEXTURE_RECTANGLE, "GL_TEXTURE_RECTANGLE"},
        {GL_TEXTURE_CUBE_MAP, "GL_TEXTURE_CUBE_MAP"},
        {GL_TEXTURE_CUBE_MAP_ARRAY, "GL_TEXTURE_CUBE_MAP_ARRAY"},
        {GL_TEXTURE_BUFFER, "GL_TEXTURE_BUFFER"},
        {GL_TEXTURE_2D_MULTISAMPLE, "GL_TEXTURE_2D_MULTISAMPLE"},
        {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, "GL_TEXTURE_2D_MULTISAMPLE_ARRAY"},
        {GL_ARRAY_BUFFER, "GL_ARRAY_BUFFER"},
        {GL_ELEMENT_ARRAY_BUFFER, "GL_ELEMENT_ARRAY_BUFFER"},
        {GL_PIXEL_PACK_BUFFER, "GL_PIXEL_PACK_BUFFER"},
        {GL_PIXEL_UNPACK_BUFFER, "GL_PIXEL_UNPACK_BUFFER"},
        {GL_UNIFORM_BUFFER, "GL_UNIFORM_BUFFER"},
        {GL_DRAW_INDIRECT_BUFFER, "GL_DRAW_INDIRECT_BUFFER"},
        {GL_TRANSFORM_FEEDBACK_BUFFER, "GL_TRANSFORM_FEEDBACK_BUFFER"},
        {GL_POINT, "GL_POINT"},
        {GL_LINE, "GL_LINE"},
        {GL_FILL, "GL_FILL"},
        {GL_RGBA8, "GL_RGBA8"},
        {GL_RGBA32F, "GL_RGBA32F"},
    };
    // The first match wins, so where GL reuses a number, the entry listed first decides the text:
    // 0 is reported as GL_NO_ERROR even when it was a blend factor.
    for (const Entry& e : kNames)
        if (e.value == value) return e.name;
    // Texture units are consecutive values, so GL_TEXTURE0 + 3 gives "GL_TEXTURE3". The bound is
    // exclusive because GL_TEXTURE0 + 32 is 0x84E0, which is GL_ACTIVE_TEXTURE.
    if (value >= GL_TEXTURE0 && value < GL_TEXTURE0 + 32) return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", value);
    return buf;
}

}  // namespace host

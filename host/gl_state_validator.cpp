#include "host/gl_state_validator.h"

namespace host {
namespace {

GLint integer(const GlApi& gl, GLenum name) {
    GLint value = 0;
    gl.GetIntegerv(name, &value);
    return value;
}

std::string pendingErrors(const GlApi& gl) {
    std::string names;
    for (int i = 0; i < 16; ++i) {  // each error flag is returned once; a lost context keeps answering
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR) break;
        names += (names.empty() ? "" : ", ") + glEnumName(error);
    }
    return names;
}

struct Binding {
    GLenum target;
    GLenum query;
};

const Binding kTextureTargets[] = {
    {GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D},
    {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    {GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
    {GL_TEXTURE_1D_ARRAY, GL_TEXTURE_BINDING_1D_ARRAY},
    {GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY},
    {GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE},
    {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
    {GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BINDING_CUBE_MAP_ARRAY},
    {GL_TEXTURE_BUFFER, GL_TEXTURE_BINDING_BUFFER},
    {GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE},
    {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY},
};

const Binding kBufferTargets[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING},
    {GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING},
    {GL_DRAW_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER_BINDING},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING},
};

}  // namespace

std::vector<std::string> checkContextContract(const GlApi& gl, const ExpectedHostState& expected) {
    std::vector<std::string> out;
    auto expectValue = [&](const char* what, GLint actual, GLint wanted, bool isEnum) {
        if (actual == wanted) return;
        auto show = [&](GLint v) { return isEnum ? glEnumName(GLenum(v)) : std::to_string(v); };
        out.push_back(std::string(what) + " is " + show(actual) + ", expected " + show(wanted));
    };

    // Errors first, so that a plugin's error is not confused with anything the checks do.
    const std::string errors = pendingErrors(gl);
    if (!errors.empty()) out.push_back("pending GL error: " + errors);

    expectValue("current program", integer(gl, GL_CURRENT_PROGRAM), 0, false);

    const GLint activeUnit = integer(gl, GL_ACTIVE_TEXTURE);
    expectValue("active texture unit", activeUnit, GL_TEXTURE0, true);
    const GLint units = integer(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (GLint unit = 0; unit < units; ++unit) {
        gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        for (const Binding& b : kTextureTargets) {
            const GLint texture = integer(gl, b.query);
            if (texture != 0)
                out.push_back("texture " + std::to_string(texture) + " bound to " + glEnumName(b.target) + " on unit " +
                              std::to_string(unit));
        }
    }
    gl.ActiveTexture(GLenum(activeUnit));

    for (const Binding& b : kBufferTargets) {
        const GLint buffer = integer(gl, b.query);
        if (buffer != 0) out.push_back("buffer " + std::to_string(buffer) + " bound to " + glEnumName(b.target));
    }
    expectValue("vertex array binding", integer(gl, GL_VERTEX_ARRAY_BINDING), 0, false);

    if (gl.IsEnabled(GL_BLEND)) out.push_back("GL_BLEND is enabled");
    expectValue("blend equation (rgb)", integer(gl, GL_BLEND_EQUATION_RGB), GL_FUNC_ADD, true);
    expectValue("blend equation (alpha)", integer(gl, GL_BLEND_EQUATION_ALPHA), GL_FUNC_ADD, true);
    expectValue("blend source factor (rgb)", integer(gl, GL_BLEND_SRC_RGB), GL_ONE, true);
    expectValue("blend destination factor (rgb)", integer(gl, GL_BLEND_DST_RGB), GL_ZERO, true);
    expectValue("blend source factor (alpha)", integer(gl, GL_BLEND_SRC_ALPHA), GL_ONE, true);
    expectValue("blend destination factor (alpha)", integer(gl, GL_BLEND_DST_ALPHA), GL_ZERO, true);
    if (gl.IsEnabled(GL_CULL_FACE)) out.push_back("GL_CULL_FACE is enabled");

    expectValue("draw framebuffer binding", integer(gl, GL_DRAW_FRAMEBUFFER_BINDING), GLint(expected.framebuffer),
                false);
    expectValue("read framebuffer binding", integer(gl, GL_READ_FRAMEBUFFER_BINDING), GLint(expected.framebuffer),
                false);
    GLint viewport[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != expected.viewport[0] || viewport[1] != expected.viewport[1] ||
        viewport[2] != expected.viewport[2] || viewport[3] != expected.viewport[3]) {
        auto text = [](const GLint* v) {
            return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
                   std::to_string(v[3]) + ")";
        };
        out.push_back("viewport is " + text(viewport) + ", expected " + text(expected.viewport));
    }

    // The checks themselves must not raise errors; if they did, say so rather than hide it.
    const std::string own = pendingErrors(gl);
    if (!own.empty()) out.push_back("the contract check itself raised GL error: " + own);
    return out;
}

}  // namespace host

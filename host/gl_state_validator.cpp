/*
 * Compares the GL state a plugin call left behind with what the host expects and returns one
 * sentence for each deviation; an empty list means the contract was kept. Strict state, such as
 * bindings, blending and the viewport, must match a fixed or given value. Loose state may be
 * either the default or what it was on entry, so the host takes a readLooseState snapshot before
 * the call and passes it in as expected.entered. checkContextContract then takes a second snapshot
 * through checkLooseState. Pending errors are drained before and after the queries, to keep the
 * plugin's errors apart from the check's own.
 */
#include "host/gl_state_validator.h"

namespace host {
namespace {

// For queries that answer a single value only; a query with more would write past the local. If GL
// rejects the name, the result stays 0 and the error stays pending for the closing check.
GLint integer(const GlApi& gl, GLenum name) {
    GLint value = 0;
    gl.GetIntegerv(name, &value);
    return value;
}

// Joins the pending errors with commas and clears them on the way; empty when there were none.
std::string pendingErrors(const GlApi& gl) {
    std::string names;
    for (int i = 0; i < 16; ++i) {  // each error flag is returned once; a lost context keeps answering
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR) break;
        names += (names.empty() ? "" : ", ") + glEnumName(error);
    }
    return names;
}

// The query fetches the binding; the target only supplies the name for the report.
struct Binding {
    GLenum target;
    GLenum query;
};

// Each texture unit has its own binding for each of these targets, so the table is walked once per
// unit: 80 units cost 80 x 11 = 880 queries.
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

// These are read once, not per unit. The element array binding belongs to the vertex array bound
// at that moment.
const Binding kBufferTargets[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING},
    {GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING},
    {GL_DRAW_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER_BINDING},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING},
};

// Must keep the order of kPixelStoreNames, since one index serves both: 6 is GL_PACK_ALIGNMENT in
// each.
const char* const kPixelStoreLabels[LooseState::kPixelStoreValues] = {
    "GL_UNPACK_ALIGNMENT",    "GL_UNPACK_ROW_LENGTH",  "GL_UNPACK_SKIP_PIXELS", "GL_UNPACK_SKIP_ROWS",
    "GL_UNPACK_IMAGE_HEIGHT", "GL_UNPACK_SKIP_IMAGES", "GL_PACK_ALIGNMENT",     "GL_PACK_ROW_LENGTH",
    "GL_PACK_SKIP_PIXELS",    "GL_PACK_SKIP_ROWS",     "GL_PACK_IMAGE_HEIGHT",  "GL_PACK_SKIP_IMAGES",
};

std::string maskText(const GLboolean* mask) {
    std::string text = "(";
    for (int i = 0; i < 4; ++i) text += std::string(i ? ", " : "") + (mask[i] ? "true" : "false");
    return text + ")";
}

// The loose values after a call: each the default or as the host entered the call.
void checkLooseState(const GlApi& gl, const LooseState& entered, std::vector<std::string>* out) {
    const LooseState now = readLooseState(gl);
    const LooseState defaults;
    for (size_t row = 0; row < ffgl::kPassStateCount; ++row) {
        const ffgl::PassState& state = ffgl::kPassStates[row];
        // The same filter as in readLooseState, which does not query the other rows and leaves
        // them at their defaults.
        if (state.setter != ffgl::PassStateSetter::Capability || state.inContract) continue;
        // A flag has two values, so this holds only when the host entered with the default and the
        // plugin left the opposite.
        if (now.capabilities[row] != defaults.capabilities[row] && now.capabilities[row] != entered.capabilities[row])
            out->push_back(std::string(state.glName) + (now.capabilities[row] ? " is enabled" : " is disabled"));
    }
    // Masks are accepted or rejected whole: four channels that each match a different one of the
    // two allowed masks still count as a deviation.
    auto sameMask = [](const GLboolean* a, const GLboolean* b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    };
    if (!sameMask(now.colourMask, defaults.colourMask) && !sameMask(now.colourMask, entered.colourMask))
        out->push_back("colour mask is " + maskText(now.colourMask) + ", expected all true");
    if (now.polygonMode != defaults.polygonMode && now.polygonMode != entered.polygonMode)
        out->push_back("polygon mode is " + glEnumName(GLenum(now.polygonMode)) + ", expected GL_FILL");
    for (size_t unit = 0; unit < now.samplers.size(); ++unit) {
        const GLint sampler = now.samplers[unit];
        // An entry snapshot with no samplers bound may hold an empty list, so a missing unit
        // counts as 0.
        const GLint before = unit < entered.samplers.size() ? entered.samplers[unit] : 0;
        if (sampler != 0 && sampler != before)
            out->push_back("sampler " + std::to_string(sampler) + " bound on unit " + std::to_string(unit));
    }
    // The message names the default even where the entry value would have passed: row length 256
    // on entry and 64 now is reported against the default.
    for (int i = 0; i < LooseState::kPixelStoreValues; ++i)
        if (now.pixelStore[i] != defaults.pixelStore[i] && now.pixelStore[i] != entered.pixelStore[i])
            out->push_back(std::string(kPixelStoreLabels[i]) + " is " + std::to_string(now.pixelStore[i]) +
                           ", expected " + std::to_string(defaults.pixelStore[i]));
}

}  // namespace

// A default-built object is both the reference in checkLooseState and the starting point of
// readLooseState.
LooseState::LooseState() {
    for (size_t row = 0; row < ffgl::kPassStateCount; ++row)
        capabilities[row] = ffgl::kPassStates[row].standard != 0 ? GL_TRUE : GL_FALSE;
}

const GLenum kPixelStoreNames[LooseState::kPixelStoreValues] = {
    GL_UNPACK_ALIGNMENT,    GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS,
    GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES, GL_PACK_ALIGNMENT,     GL_PACK_ROW_LENGTH,
    GL_PACK_SKIP_PIXELS,    GL_PACK_SKIP_ROWS,     GL_PACK_IMAGE_HEIGHT,  GL_PACK_SKIP_IMAGES,
};

// Needs the context current. Errors raised by these queries are left pending for the caller.
LooseState readLooseState(const GlApi& gl) {
    LooseState state;
    for (size_t row = 0; row < ffgl::kPassStateCount; ++row)
        if (ffgl::kPassStates[row].setter == ffgl::PassStateSetter::Capability && !ffgl::kPassStates[row].inContract)
            state.capabilities[row] =
                gl.IsEnabled(GLenum(ffgl::kPassStates[row].state)) == GL_TRUE ? GL_TRUE : GL_FALSE;
    gl.GetBooleanv(GL_COLOR_WRITEMASK, state.colourMask);
    GLint mode[2] = {GL_FILL, GL_FILL};  // some drivers answer front and back, core ones one value
    gl.GetIntegerv(GL_POLYGON_MODE, mode);
    state.polygonMode = mode[0];
    // The sampler query answers for the active unit, so the loop has to switch units and this one
    // is put back afterwards.
    const GLint activeUnit = integer(gl, GL_ACTIVE_TEXTURE);
    const GLint units = integer(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    std::vector<GLint> samplers(size_t(units > 0 ? units : 0), 0);
    bool any = false;
    for (GLint unit = 0; unit < units; ++unit) {
        gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        samplers[size_t(unit)] = integer(gl, GL_SAMPLER_BINDING);
        any = any || samplers[size_t(unit)] != 0;
    }
    gl.ActiveTexture(GLenum(activeUnit));
    // The list is stored only when a sampler is bound: sampler 5 on unit 1 of 3 gives {0, 5, 0}.
    if (any) state.samplers = std::move(samplers);
    for (int i = 0; i < LooseState::kPixelStoreValues; ++i) state.pixelStore[i] = integer(gl, kPixelStoreNames[i]);
    return state;
}

std::vector<std::string> checkContextContract(const GlApi& gl, const ExpectedHostState& expected) {
    std::vector<std::string> out;
    // Adds a sentence only on a mismatch, such as "current program is 7, expected 0"; isEnum
    // prints names instead of numbers.
    auto expectValue = [&](const char* what, GLint actual, GLint wanted, bool isEnum) {
        if (actual == wanted) return;
        auto show = [&](GLint v) { return isEnum ? glEnumName(GLenum(v)) : std::to_string(v); };
        out.push_back(std::string(what) + " is " + show(actual) + ", expected " + show(wanted));
    };

    // Errors first, so that a plugin's error is not confused with anything the checks do.
    const std::string errors = pendingErrors(gl);
    if (!errors.empty()) out.push_back("pending GL error: " + errors);

    expectValue("current program", integer(gl, GL_CURRENT_PROGRAM), 0, false);

    // Read before the loop below changes it.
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
    // Puts back the unit the plugin left, even a wrong one, so the check does not alter what it
    // reports on.
    gl.ActiveTexture(GLenum(activeUnit));

    for (const Binding& b : kBufferTargets) {
        const GLint buffer = integer(gl, b.query);
        if (buffer != 0) out.push_back("buffer " + std::to_string(buffer) + " bound to " + glEnumName(b.target));
    }
    expectValue("vertex array binding", integer(gl, GL_VERTEX_ARRAY_BINDING), 0, false);

    if (gl.IsEnabled(GL_BLEND)) out.push_back("GL_BLEND is enabled");
    // Equations and factors persist while blending is off, so they are checked regardless of
    // GL_BLEND.
    expectValue("blend equation (rgb)", integer(gl, GL_BLEND_EQUATION_RGB), GL_FUNC_ADD, true);
    expectValue("blend equation (alpha)", integer(gl, GL_BLEND_EQUATION_ALPHA), GL_FUNC_ADD, true);
    expectValue("blend source factor (rgb)", integer(gl, GL_BLEND_SRC_RGB), GL_ONE, true);
    expectValue("blend destination factor (rgb)", integer(gl, GL_BLEND_DST_RGB), GL_ZERO, true);
    expectValue("blend source factor (alpha)", integer(gl, GL_BLEND_SRC_ALPHA), GL_ONE, true);
    expectValue("blend destination factor (alpha)", integer(gl, GL_BLEND_DST_ALPHA), GL_ZERO, true);
    if (gl.IsEnabled(GL_CULL_FACE)) out.push_back("GL_CULL_FACE is enabled");
    checkLooseState(gl, expected.entered, &out);

    // Draw and read framebuffers can be bound separately, so both are compared.
    expectValue("draw framebuffer binding", integer(gl, GL_DRAW_FRAMEBUFFER_BINDING), GLint(expected.framebuffer),
                false);
    expectValue("read framebuffer binding", integer(gl, GL_READ_FRAMEBUFFER_BINDING), GLint(expected.framebuffer),
                false);
    // The viewport answers four values, hence the array instead of integer().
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

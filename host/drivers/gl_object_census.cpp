/*
 * Lists the GL objects that are alive by asking the driver about each name from 1 up to a limit,
 * then counts, prints or subtracts such lists. The scanner's load must succeed before take is
 * called, because take uses the loaded entry points without checking them. Both work on GL state,
 * so the context to be examined has to be current when take runs. One table of object kinds drives
 * the counting, printing and subtracting.
 */
#include "host/drivers/gl_object_census.h"

#include "host/platform.h"

#include <algorithm>

namespace host::drivers {
namespace {

// One kind of object: its plural name for reports and its member of the census.
struct Kind {
    const char* singular;
    const char* plural;
    // A pointer to member, so the same loop can reach the matching list in whichever census it is
    // applied to.
    std::vector<GLuint> GlObjectCensus::*names;
};

// A list that is added to the census but not here would be missing from total, describe and
// newObjects. The order of the rows is the order in the report.
const Kind kKinds[] = {
    {"program", "programs", &GlObjectCensus::programs},
    {"shader", "shaders", &GlObjectCensus::shaders},
    {"texture", "textures", &GlObjectCensus::textures},
    {"framebuffer", "framebuffers", &GlObjectCensus::framebuffers},
    {"renderbuffer", "renderbuffers", &GlObjectCensus::renderbuffers},
    {"vertex array", "vertex arrays", &GlObjectCensus::vertexArrays},
    {"buffer", "buffers", &GlObjectCensus::buffers},
};

template <class Fn>
bool loadOne(GlContext& context, const char* name, Fn* out, std::string* error) {
    *out = reinterpret_cast<Fn>(context.procAddress(name));
    // The caller may pass a null error when it needs just the result.
    if (*out == nullptr && error) *error = std::string("GL entry point missing: ") + name;
    return *out != nullptr;
}

// Names 1 .. limit for which `is` answers true.
template <class IsFn>
std::vector<GLuint> scan(IsFn is, GLuint limit) {
    // Name 0 is skipped because it never names an object. Counting upwards leaves the list sorted,
    // which newObjects relies on.
    std::vector<GLuint> alive;
    for (GLuint name = 1; name <= limit; ++name)
        if (is(name)) alive.push_back(name);
    return alive;
}

// A name the driver hands out for a new object right now; the object is deleted at once.
template <class GenFn, class DeleteFn>
GLuint probe(GenFn gen, DeleteFn remove) {
    // Stays 0 if the driver writes no name, in which case the scan falls back to the caller's
    // limit.
    GLuint name = 0;
    gen(1, &name);
    remove(1, &name);
    return name;
}

}  // namespace

size_t GlObjectCensus::total() const {
    size_t sum = 0;
    for (const Kind& kind : kKinds) sum += (this->*kind.names).size();
    return sum;
}

std::string GlObjectCensus::describe() const {
    std::string text;
    for (const Kind& kind : kKinds) {
        const std::vector<GLuint>& names = this->*kind.names;
        if (names.empty()) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(names.size()) + " " + (names.size() == 1 ? kind.singular : kind.plural) + " (";
        // At most eight names are listed: two textures print as "2 textures (3, 5)", and a ninth
        // name is replaced by an ellipsis, while the count stays exact.
        const size_t shown = std::min<size_t>(names.size(), 8);
        for (size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + std::to_string(names[i]);
        if (shown < names.size()) text += ", ...";
        text += ")";
    }
    return text.empty() ? "none" : text;
}

// Compares names alone, so an object that was deleted and replaced by another with the same name
// between the two censuses does not show up as new.
GlObjectCensus newObjects(const GlObjectCensus& before, const GlObjectCensus& after) {
    GlObjectCensus added;
    for (const Kind& kind : kKinds) {
        const std::vector<GLuint>& old = before.*kind.names;  // both lists are sorted
        std::set_difference((after.*kind.names).begin(), (after.*kind.names).end(), old.begin(), old.end(),
                            std::back_inserter(added.*kind.names));
    }
    return added;
}

// Stops at the first entry point that is missing, so the error names that one and the pointers
// after it are not loaded.
bool GlObjectScanner::load(GlContext& context, std::string* error) {
    return loadOne(context, "glIsProgram", &isProgram_, error) && loadOne(context, "glIsShader", &isShader_, error) &&
           loadOne(context, "glIsTexture", &isTexture_, error) &&
           loadOne(context, "glIsFramebuffer", &isFramebuffer_, error) &&
           loadOne(context, "glIsRenderbuffer", &isRenderbuffer_, error) &&
           loadOne(context, "glIsVertexArray", &isVertexArray_, error) &&
           loadOne(context, "glIsBuffer", &isBuffer_, error) &&
           loadOne(context, "glCreateShader", &createShader_, error) &&
           loadOne(context, "glDeleteShader", &deleteShader_, error) &&
           loadOne(context, "glGenTextures", &genTextures_, error) &&
           loadOne(context, "glDeleteTextures", &deleteTextures_, error) &&
           loadOne(context, "glGenFramebuffers", &genFramebuffers_, error) &&
           loadOne(context, "glDeleteFramebuffers", &deleteFramebuffers_, error) &&
           loadOne(context, "glGenRenderbuffers", &genRenderbuffers_, error) &&
           loadOne(context, "glDeleteRenderbuffers", &deleteRenderbuffers_, error) &&
           loadOne(context, "glGenVertexArrays", &genVertexArrays_, error) &&
           loadOne(context, "glDeleteVertexArrays", &deleteVertexArrays_, error) &&
           loadOne(context, "glGenBuffers", &genBuffers_, error) &&
           loadOne(context, "glDeleteBuffers", &deleteBuffers_, error);
}

GlObjectCensus GlObjectScanner::take(GLuint nameLimit) const {
    // The larger bound wins: with a nameLimit of 64 and a probed name of 90, names 1 to 90 are
    // tested. An object whose name lies above both is not found.
    auto limit = [nameLimit](GLuint probed) { return std::max(nameLimit, probed); };
    // Programs and shaders share one namespace.
    const GLuint shaderProbe = createShader_(GL_FRAGMENT_SHADER);
    // Deleted before the scans start, so the probe itself is not counted as a live shader.
    deleteShader_(shaderProbe);

    GlObjectCensus census;
    census.programs = scan(isProgram_, limit(shaderProbe));
    census.shaders = scan(isShader_, limit(shaderProbe));
    // From here on each kind is probed separately, since each has its own names. A name that was
    // generated but never bound is not yet an object to glIsTexture and its siblings, so it is not
    // listed.
    census.textures = scan(isTexture_, limit(probe(genTextures_, deleteTextures_)));
    census.framebuffers = scan(isFramebuffer_, limit(probe(genFramebuffers_, deleteFramebuffers_)));
    census.renderbuffers = scan(isRenderbuffer_, limit(probe(genRenderbuffers_, deleteRenderbuffers_)));
    census.vertexArrays = scan(isVertexArray_, limit(probe(genVertexArrays_, deleteVertexArrays_)));
    census.buffers = scan(isBuffer_, limit(probe(genBuffers_, deleteBuffers_)));
    return census;
}

}  // namespace host::drivers

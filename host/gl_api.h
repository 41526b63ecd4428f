// The host's own table of OpenGL entry points, loaded through GlContext::procAddress. The host never
// uses GLEW (a plugin carries its own copy) and never calls libGL's exports directly, so the GL call
// counter (gl_call_counter.h) sees only the plugin's calls. Members drop the "gl" prefix:
// gl.BindTexture(...) is glBindTexture.
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace host {

// GlApi names this class only as a reference parameter of load(), so a forward declaration is
// enough and including this header does not pull in the context's own header. Source that creates
// a context or calls its members needs the full definition. The order for a caller is fixed: make
// the context current, call load() on a GlApi, check the result, and only then call through the
// table or pass it on.
class GlContext;

// F(PFN infix, member name): the member has type PFNGL<infix>PROC and loads "gl" + name.
#define GLINTARY_HOST_GL_FUNCTIONS(F)                   \
    /* state */                                         \
    F(GETERROR, GetError)                               \
    F(GETSTRING, GetString)                             \
    F(GETSTRINGI, GetStringi)                           \
    F(GETINTEGERV, GetIntegerv)                         \
    F(GETBOOLEANV, GetBooleanv)                         \
    F(GETFLOATV, GetFloatv)                             \
    F(ISENABLED, IsEnabled)                             \
    F(ENABLE, Enable)                                   \
    F(DISABLE, Disable)                                 \
    F(VIEWPORT, Viewport)                               \
    F(SCISSOR, Scissor)                                 \
    F(CLEAR, Clear)                                     \
    F(CLEARCOLOR, ClearColor)                           \
    F(COLORMASK, ColorMask)                             \
    F(FINISH, Finish)                                   \
    F(FLUSH, Flush)                                     \
    F(PIXELSTOREI, PixelStorei)                         \
    F(READPIXELS, ReadPixels)                           \
    F(READBUFFER, ReadBuffer)                           \
    F(BLENDFUNC, BlendFunc)                             \
    F(BLENDFUNCSEPARATE, BlendFuncSeparate)             \
    F(BLENDEQUATION, BlendEquation)                     \
    F(BLENDEQUATIONSEPARATE, BlendEquationSeparate)     \
    F(CULLFACE, CullFace)                               \
    F(DRAWARRAYS, DrawArrays)                           \
    F(POLYGONMODE, PolygonMode)                         \
    F(DEPTHFUNC, DepthFunc)                             \
    F(CLEARDEPTH, ClearDepth)                           \
    F(STENCILFUNC, StencilFunc)                         \
    F(LOGICOP, LogicOp)                                 \
    /* textures */                                      \
    F(GENTEXTURES, GenTextures)                         \
    F(DELETETEXTURES, DeleteTextures)                   \
    F(BINDTEXTURE, BindTexture)                         \
    F(ACTIVETEXTURE, ActiveTexture)                     \
    F(TEXIMAGE2D, TexImage2D)                           \
    F(TEXSUBIMAGE2D, TexSubImage2D)                     \
    F(TEXPARAMETERI, TexParameteri)                     \
    F(GETTEXIMAGE, GetTexImage)                         \
    F(GETTEXLEVELPARAMETERIV, GetTexLevelParameteriv)   \
    F(GENSAMPLERS, GenSamplers)                         \
    F(DELETESAMPLERS, DeleteSamplers)                   \
    F(BINDSAMPLER, BindSampler)                         \
    F(SAMPLERPARAMETERI, SamplerParameteri)             \
    /* framebuffers */                                  \
    F(GENFRAMEBUFFERS, GenFramebuffers)                 \
    F(DELETEFRAMEBUFFERS, DeleteFramebuffers)           \
    F(BINDFRAMEBUFFER, BindFramebuffer)                 \
    F(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D)       \
    F(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus)   \
    F(GENRENDERBUFFERS, GenRenderbuffers)               \
    F(DELETERENDERBUFFERS, DeleteRenderbuffers)         \
    F(BINDRENDERBUFFER, BindRenderbuffer)               \
    F(RENDERBUFFERSTORAGE, RenderbufferStorage)         \
    F(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer) \
    /* buffers and vertex arrays */                     \
    F(GENBUFFERS, GenBuffers)                           \
    F(DELETEBUFFERS, DeleteBuffers)                     \
    F(BINDBUFFER, BindBuffer)                           \
    F(BUFFERDATA, BufferData)                           \
    F(GENVERTEXARRAYS, GenVertexArrays)                 \
    F(DELETEVERTEXARRAYS, DeleteVertexArrays)           \
    F(BINDVERTEXARRAY, BindVertexArray)                 \
    /* programs */                                      \
    F(CREATESHADER, CreateShader)                       \
    F(SHADERSOURCE, ShaderSource)                       \
    F(COMPILESHADER, CompileShader)                     \
    F(GETSHADERIV, GetShaderiv)                         \
    F(GETSHADERINFOLOG, GetShaderInfoLog)               \
    F(DELETESHADER, DeleteShader)                       \
    F(CREATEPROGRAM, CreateProgram)                     \
    F(ATTACHSHADER, AttachShader)                       \
    F(LINKPROGRAM, LinkProgram)                         \
    F(GETPROGRAMIV, GetProgramiv)                       \
    F(GETPROGRAMINFOLOG, GetProgramInfoLog)             \
    F(USEPROGRAM, UseProgram)                           \
    F(DELETEPROGRAM, DeleteProgram)                     \
    /* sync objects */                                  \
    F(FENCESYNC, FenceSync)                             \
    F(WAITSYNC, WaitSync)                               \
    F(DELETESYNC, DeleteSync)

// The list above is the single place that decides what this table holds: a new row adds a member
// here, in list order, with nothing else to edit in the struct. Each row is also a requirement,
// because load() fails when an entry point is missing, so adding a function that some contexts
// lack makes loading fail there. The glIs* object queries are not in the list, which is why
// GlObjectScanner loads its own pointers.
struct GlApi {
// Turns one row into one member: F(BINDTEXTURE, BindTexture) becomes PFNGLBINDTEXTUREPROC
// BindTexture = nullptr. A row spells the name twice because the preprocessor cannot change case,
// and the header's type names are upper case while the functions are not. A misspelt infix gives
// an unknown type and stops the build. The null start value means that a call made before loading
// goes through a null pointer.
#define GLINTARY_HOST_GL_MEMBER(infix, name) PFNGL##infix##PROC name = nullptr;
    // Passing the member macro as F applies it to every row and declares the whole table. No
    // semicolon follows because each expansion ends with its own. The macro is undefined straight
    // afterwards so that it does not leak into files that include this header, while the list
    // itself stays defined so that the same rows can be expanded with another macro.
    GLINTARY_HOST_GL_FUNCTIONS(GLINTARY_HOST_GL_MEMBER)
#undef GLINTARY_HOST_GL_MEMBER

    // Loads every entry point from the (current) context; false and *error naming the first
    // missing one on failure.
    bool load(GlContext& context, std::string* error);
};

// "GL_INVALID_ENUM", "GL_ONE_MINUS_SRC_ALPHA", "GL_TEXTURE_2D"... for the enums the host reports;
// "0x1234" for others.
std::string glEnumName(GLenum value);

}  // namespace host

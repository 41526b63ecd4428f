// The plugin's C++ sources call only OpenGL 4.1 core-profile entry points.
//
// The allowed set comes from GLEW's header: the entry points declared in its GL_VERSION_1_1 ..
// GL_VERSION_4_1 blocks, plus the blocks of the ARB extensions that OpenGL 3.0 .. 4.1 took into
// core unchanged (GLEW declares glGenFramebuffers, glBindVertexArray and friends there rather
// than under a version). Functions that the core profile removed (glBegin and the rest of the
// fixed-function pipeline) are taken out again. The sources of gl/, framework/ and effect/ are
// then scanned for gl*( calls outside comments and string literals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Blocks of GLEW's header whose entry points are part of OpenGL 4.1 core.
const std::set<std::string>& coreBlocks() {
    // Built once, on the first call. coreEntryPoints() looks names up whole, so each must equal
    // the one in the header's #ifndef line; GL_VERSION_4_2 is not listed, so its functions stay
    // out of the allowed set.
    static const std::set<std::string> blocks = {
        "GL_VERSION_1_1",
        "GL_VERSION_1_2",
        "GL_VERSION_1_2_1",
        "GL_VERSION_1_3",
        "GL_VERSION_1_4",
        "GL_VERSION_1_5",
        "GL_VERSION_2_0",
        "GL_VERSION_2_1",
        "GL_VERSION_3_0",
        "GL_VERSION_3_1",
        "GL_VERSION_3_2",
        "GL_VERSION_3_3",
        "GL_VERSION_4_0",
        "GL_VERSION_4_1",
        // Promoted into 3.0.
        "GL_ARB_framebuffer_object",
        "GL_ARB_map_buffer_range",
        "GL_ARB_vertex_array_object",
        // 3.1.
        "GL_ARB_copy_buffer",
        "GL_ARB_uniform_buffer_object",
        // 3.2.
        "GL_ARB_draw_elements_base_vertex",
        "GL_ARB_provoking_vertex",
        "GL_ARB_sync",
        "GL_ARB_texture_multisample",
        // 3.3.
        "GL_ARB_blend_func_extended",
        "GL_ARB_sampler_objects",
        "GL_ARB_timer_query",
        "GL_ARB_vertex_type_2_10_10_10_rev",
        // 4.0.
        "GL_ARB_draw_indirect",
        "GL_ARB_gpu_shader_fp64",
        "GL_ARB_shader_subroutine",
        "GL_ARB_tessellation_shader",
        "GL_ARB_transform_feedback2",
        "GL_ARB_transform_feedback3",
        // 4.1.
        "GL_ARB_ES2_compatibility",
        "GL_ARB_get_program_binary",
        "GL_ARB_separate_shader_objects",
        "GL_ARB_vertex_attrib_64bit",
        "GL_ARB_viewport_array",
    };
    return blocks;
}

// Entry points of the blocks above that the core profile does not have: the fixed-function
// pipeline, display lists, immediate mode, client-side arrays and the like.
const std::regex& removedFromCore() {
    // The first group holds complete names, the second prefixes that may run on with more word
    // characters. isRemoved() matches the whole name, so End takes out glEnd but keeps glEndQuery,
    // and Color[34] takes out glColor4f but keeps glColorMask. An entry that is also the start of
    // a core name belongs in the first group.
    static const std::regex removed(
        "gl(Accum|AlphaFunc|AreTexturesResident|ArrayElement|Begin|Bitmap|CallLists?|ClearAccum|"
        "ClearIndex|ClientActiveTexture|ClipPlane|ColorMaterial|ColorPointer|CopyPixels|"
        "DeleteLists|DisableClientState|DrawPixels|EnableClientState|End|EndList|"
        "FeedbackBuffer|Frustum|GenLists|GetClipPlane|GetPointerv|GetPolygonStipple|IndexMask|"
        "IndexPointer|InitNames|InterleavedArrays|IsList|LineStipple|ListBase|LoadIdentity|"
        "LoadName|MatrixMode|NewList|NormalPointer|Ortho|PassThrough|PixelZoom|PolygonStipple|"
        "PopAttrib|PopClientAttrib|PopMatrix|PopName|PrioritizeTextures|PushAttrib|"
        "PushClientAttrib|PushMatrix|PushName|RenderMode|SelectBuffer|ShadeModel|"
        "TexCoordPointer|VertexPointer|FogCoordPointer|SecondaryColorPointer)"
        "|gl(Color[34]|ColorP|EdgeFlag|EvalCoord|EvalMesh|EvalPoint|Fog[fi]|FogCoord|GetLight|"
        "GetMap|GetMaterial|GetPixelMap|GetTexEnv|GetTexGen|Index[dfisu]|Light|LoadMatrix|"
        "LoadTransposeMatrix|Map[12]|MapGrid|Material|MultMatrix|MultTransposeMatrix|"
        "MultiTexCoord|Normal3|NormalP|PixelMap|PixelTransfer|RasterPos|Rect|Rotate|Scale[df]|"
        "SecondaryColor|TexCoord[1-4]|TexCoordP|TexEnv|TexGen|Translate|Vertex[234]|VertexP[234]|"
        "WindowPos)\\w*");
    return removed;
}

bool isRemoved(const std::string& function) { return std::regex_match(function, removedFromCore()); }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The OpenGL 4.1 core entry points, as read from GLEW's header.
std::set<std::string> coreEntryPoints() {
    // If the header cannot be opened, the loop below does not run and the set stays empty, which
    // the tests notice.
    std::ifstream header(GLTEST_GLEW_HEADER);
    std::set<std::string> functions;
    const std::regex blockStart(R"(^#ifndef (GL_\w+)\s*$)");
    const std::regex blockEnd(R"(^#endif /\* (GL_\w+) \*/)");
    // GL 1.1 is declared as functions, everything later as pointers behind macros.
    const std::regex declared(R"(GLAPIENTRY (gl[A-Z]\w*) ?\()");
    const std::regex loaded(R"(^#define (gl[A-Z]\w*) GLEW_GET_FUN\()");
    // Two or more capitals at the end count as a vendor suffix: glGenFramebuffersEXT is dropped,
    // while glTexImage2D ends in a single capital and is kept.
    const std::regex vendorSuffix(R"([A-Z]{2,}$)");
    std::string block;
    std::string line;
    std::smatch match;
    while (std::getline(header, line)) {
        // An empty block name means the scan is between wanted blocks; lines are skipped until an
        // #ifndef with a listed name opens one.
        if (block.empty()) {
            if (std::regex_match(line, match, blockStart) && coreBlocks().count(match[1])) {
                block = match[1];
            }
            continue;
        }
        // The block ends at the #endif whose comment repeats its name. Conditionals nested inside
        // carry another name or none and do not end it early.
        if (std::regex_search(line, match, blockEnd) && match[1] == block) {
            block.clear();
            continue;
        }
        if (std::regex_search(line, match, declared) || std::regex_search(line, match, loaded)) {
            std::string function = match[1];
            // Core entry points carry no vendor suffix (ARB, EXT, ...).
            if (!std::regex_search(function, vendorSuffix) && !isRemoved(function)) {
                functions.insert(function);
            }
        }
    }
    return functions;
}

// Replaces comments and string and character literals by spaces, keeping everything else.
std::string codeOnly(const std::string& source) {
    // Works on a copy whose length does not change: characters are overwritten, not erased, so a
    // blanked comment still separates what stood on either side. At each turn of the loop i lies
    // outside comments and literals, which is why a quote inside a comment does not open a string.
    std::string code = source;
    size_t i = 0;
    auto blank = [&](size_t from, size_t to) {
        // The upper bound may lie past the end of the text, as for a literal cut off there, hence
        // the second test.
        for (size_t k = from; k < to && k < code.size(); ++k) {
            if (code[k] != '\n') code[k] = ' ';
        }
    };
    while (i < code.size()) {
        if (code.compare(i, 2, "//") == 0) {
            size_t end = code.find('\n', i);
            end = end == std::string::npos ? code.size() : end;
            blank(i, end);
            i = end;
        } else if (code.compare(i, 2, "/*") == 0) {
            // Searching from i + 2 keeps the opening star from also serving as the closing one. An
            // unclosed comment runs to the end of the text.
            size_t end = code.find("*/", i + 2);
            end = end == std::string::npos ? code.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (code.compare(i, 2, "R\"") == 0) {
            // Comes before the plain quote branch because a raw string may hold quotes and
            // backslashes as ordinary text. Its end is built from its own delimiter: for
            // R"x(...)x" the part before the parenthesis is x, so the search is for )x".
            size_t open = code.find('(', i);
            std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
            size_t end = code.find(close, open);
            end = end == std::string::npos ? code.size() : end + close.size();
            blank(i, end);
            i = end;
        } else if (code[i] == '"' || code[i] == '\'') {
            char quote = code[i];
            size_t k = i + 1;
            // A backslash skips the character after it, so an escaped quote does not close the
            // literal. Stopping at a newline limits an unclosed quote to its own line.
            while (k < code.size() && code[k] != quote && code[k] != '\n') {
                k += code[k] == '\\' ? 2 : 1;
            }
            blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return code;
}

// gl*( calls in a C++ text, comments and literals excluded.
std::set<std::string> glCalls(const std::string& source) {
    // A capital has to follow gl, which leaves out glewInit and glintary. Spaces before the
    // parenthesis are allowed.
    static const std::regex call(R"(\b(gl[A-Z]\w*)\s*\()");
    std::set<std::string> calls;
    // The text needs a named variable: the regex iterators point into it and would dangle on a
    // temporary.
    std::string code = codeOnly(source);
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        calls.insert((*it)[1]);
    }
    return calls;
}

std::vector<fs::path> pluginSources() {
    std::vector<fs::path> files;
    std::stringstream dirs(GLTEST_SCANNED_DIRS);
    std::string dir;
    while (std::getline(dirs, dir, '|')) {
        if (dir.empty() || !fs::is_directory(dir)) continue;  // not every layer exists yet
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".hpp")) {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

TEST(GlCoreApi, AllowedSetIsTheFourOneCoreProfile) {
    std::set<std::string> core = coreEntryPoints();
    // These names cover both forms in the header, functions declared directly, such as glViewport,
    // and functions loaded through pointers.
    for (const char* inCore :
         {"glTexImage2D", "glViewport", "glCreateShader", "glGetUniformLocation", "glActiveTexture",
          "glGenFramebuffers", "glCheckFramebufferStatus", "glFramebufferTexture2D", "glGenVertexArrays",
          "glBindVertexArray", "glBlendEquationSeparate", "glColorMask", "glVertexAttribPointer", "glGetProgramBinary",
          "glViewportIndexedf", "glBindSampler", "glGetTexLevelParameteriv", "glScissor"}) {
        EXPECT_TRUE(core.count(inCore)) << inCore << " should be allowed";
    }
    // Each group tests another filter: the removal pattern, the list of blocks and the suffix
    // check.
    for (const char* notInCore :
         {"glBegin", "glEnd", "glVertex3f", "glColor4f", "glMatrixMode", "glLoadIdentity", "glTexEnvi",
          "glMultiTexCoord2f", "glClientActiveTexture", "glGetPointerv", "glRasterPos2i", "glColorP3ui",
          // Newer than 4.1.
          "glObjectLabel", "glTexStorage2D", "glCreateTextures", "glTextureStorage2D", "glBindTextureUnit",
          "glDebugMessageCallback", "glClearTexImage",
          // Vendor-suffixed.
          "glGenFramebuffersEXT", "glBindVertexArrayAPPLE"}) {
        EXPECT_FALSE(core.count(notInCore)) << notInCore << " should not be allowed";
    }
}

TEST(GlCoreApi, ScannerSeesCallsOutsideCommentsAndLiterals) {
    // One name sits in each kind of place the scanner must ignore: line comment, block comment,
    // string and raw string. The space in glUseProgram (id) must not hide that call.
    std::set<std::string> calls = glCalls(
        "glClear(GL_COLOR_BUFFER_BIT);  // glBegin(GL_QUADS)\n"
        "/* glEnd( */ auto s = \"glVertex3f(\"; glUseProgram (id);\n"
        "const char* t = R\"x(glObjectLabel()x\"; glewInit(); fx::glintary();\n");
    EXPECT_EQ(calls, (std::set<std::string>{"glClear", "glUseProgram"}));
}

TEST(GlCoreApi, PluginSourcesCallOnlyCoreEntryPoints) {
    std::set<std::string> core = coreEntryPoints();
    // Without this stop an unreadable header would get each call in the sources reported as
    // disallowed.
    ASSERT_GT(core.size(), 300u) << "GLEW's header was not read: " << GLTEST_GLEW_HEADER;
    std::vector<fs::path> files = pluginSources();
    ASSERT_FALSE(files.empty()) << "no sources found in " << GLTEST_SCANNED_DIRS;
    // Counts a name once per file, as glCalls() returns a set. A total of zero would mean that
    // nothing was tested, which the last check turns into a failure.
    size_t callsSeen = 0;
    for (const fs::path& file : files) {
        for (const std::string& function : glCalls(readFile(file))) {
            ++callsSeen;
            EXPECT_TRUE(core.count(function))
                << file.string() << " calls " << function
                << (isRemoved(function) ? ", which the core profile removed"
                                        : ", which is not an OpenGL 4.1 core entry point");
        }
    }
    EXPECT_GT(callsSeen, 0u);
}

}  // namespace

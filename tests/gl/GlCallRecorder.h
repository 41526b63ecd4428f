// Records calls to selected GL entry points by swapping GLEW's function pointers for recording
// forwarders while a GlCallRecorder is alive. Only entry points that GLEW loads at run time can
// be observed this way; the OpenGL 1.1 functions (glGenTextures, glTexImage2D, glViewport,
// glClear, ...) are linked directly and are invisible to it.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace gltest {

// Names of the recorded calls, in call order.
inline std::vector<std::string>& recordedCalls() {
    static std::vector<std::string> calls;  // test-only
    return calls;
}

// One spy per GLEW function-pointer variable: `Slot` is the address of that variable.
template <auto* Slot, typename Fn = std::remove_pointer_t<decltype(Slot)>>
struct GlSpy;

template <auto* Slot, typename R, typename... Args>
struct GlSpy<Slot, R(GLAPIENTRY*)(Args...)> {
    static inline R(GLAPIENTRY* real)(Args...) = nullptr;
    static inline const char* name = "";

    static R GLAPIENTRY forward(Args... args) {
        recordedCalls().emplace_back(name);
        return real(args...);
    }
    static void install(const char* label) {
        name = label;
        real = *Slot;
        *Slot = &forward;
    }
    static void remove() { *Slot = real; }
};

// The entry points the toolkit tests look at. GLEW names its pointer variables __glewXxx for the
// function glXxx.
#define GLTEST_RECORDED_ENTRY_POINTS(X) \
    X(GetUniformLocation)               \
    X(Uniform1i)                        \
    X(ActiveTexture)                    \
    X(CreateShader)                     \
    X(ShaderSource)                     \
    X(CompileShader)                    \
    X(DeleteShader)                     \
    X(CreateProgram)                    \
    X(AttachShader)                     \
    X(DetachShader)                     \
    X(LinkProgram)                      \
    X(DeleteProgram)                    \
    X(GenFramebuffers)                  \
    X(BindFramebuffer)                  \
    X(FramebufferTexture2D)             \
    X(CheckFramebufferStatus)           \
    X(DeleteFramebuffers)

// While alive, every call to the entry points above is appended to recordedCalls().
class GlCallRecorder {
public:
    GlCallRecorder() {
        recordedCalls().clear();
#define GLTEST_INSTALL(fn) GlSpy<&__glew##fn>::install("gl" #fn);
        GLTEST_RECORDED_ENTRY_POINTS(GLTEST_INSTALL)
#undef GLTEST_INSTALL
    }
    ~GlCallRecorder() {
#define GLTEST_REMOVE(fn) GlSpy<&__glew##fn>::remove();
        GLTEST_RECORDED_ENTRY_POINTS(GLTEST_REMOVE)
#undef GLTEST_REMOVE
    }
    GlCallRecorder(const GlCallRecorder&) = delete;
    GlCallRecorder& operator=(const GlCallRecorder&) = delete;

    const std::vector<std::string>& calls() const { return recordedCalls(); }

    int count(const std::string& function) const {
        return static_cast<int>(std::count(recordedCalls().begin(), recordedCalls().end(), function));
    }
};

}  // namespace gltest

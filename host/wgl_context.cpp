// GlContext on Windows: a WGL OpenGL 4.1 core context on a window that is never shown. WGL needs a
// device context with a pixel format, which only a window provides; each GlContext owns its window.
// The core context comes from wglCreateContextAttribsARB, an entry point that a temporary legacy
// context on the same window has to be current to look up. A context with a default framebuffer
// draws into a shown, top-most, borderless window of that size: a hidden window's pixels are
// undefined. (Not a WGL pbuffer: under Wine on Xvfb, drawing into one ends the process with an X
// error.)
#include "host/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

namespace host {
namespace {

// From WGL_ARB_create_context and WGL_ARB_create_context_profile.
constexpr int kWglContextMajorVersion = 0x2091;
constexpr int kWglContextMinorVersion = 0x2092;
constexpr int kWglContextProfileMask = 0x9126;
constexpr int kWglContextCoreProfileBit = 0x0001;
using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC dc, HGLRC share, const int* attributes);

const char* const kWindowClass = "GlintaryHostGlWindow";

std::string lastErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (Windows error %lu)", what, static_cast<unsigned long>(GetLastError()));
    return buf;
}

// Registers the window class once per process; a function-local static is a thread-safe
// one-time initialisation.
bool registerWindowClass() {
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.style = CS_OWNDC;  // the window keeps one device context, the one the context draws with
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// OPENGL32 exports the OpenGL 1.1 entry points, which wglGetProcAddress does not hand out.
HMODULE openGl32() {
    static const HMODULE module = LoadLibraryA("opengl32.dll");
    return module;
}

class WglContext final : public GlContext {
public:
    WglContext(HWND window, HDC dc, HGLRC context) : window_(window), dc_(dc), context_(context) {}

    ~WglContext() override {
        if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
        ReleaseDC(window_, dc_);
        DestroyWindow(window_);
    }

    bool makeCurrent() override {
        if (wglGetCurrentContext() == context_ && wglGetCurrentDC() == dc_) return true;
        return wglMakeCurrent(dc_, context_) == TRUE;
    }

    void* procAddress(const char* name) override {
        PROC p = wglGetProcAddress(name);
        // Some drivers answer small integers instead of null for entry points they do not know.
        const auto value = reinterpret_cast<intptr_t>(p);
        if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
            p = openGl32() ? GetProcAddress(openGl32(), name) : nullptr;
        return reinterpret_cast<void*>(p);
    }

private:
    HWND window_;
    HDC dc_;
    HGLRC context_;
};

// A window and its device context with an RGBA8 pixel format that supports OpenGL: hidden and
// 16x16 without a size, otherwise a shown borderless window whose client area is width x height.
bool createWindow(HWND* window, HDC* dc, std::string* why, int width = 0, int height = 0) {
    if (!registerWindowClass()) {
        *why = lastErrorText("RegisterClass");
        return false;
    }
    const bool shown = width > 0;
    *window = CreateWindowExA(shown ? WS_EX_TOPMOST : 0, kWindowClass, "Glintary host",
                              shown ? WS_POPUP | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0, shown ? width : 16,
                              shown ? height : 16, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!*window) {
        *why = lastErrorText("CreateWindow");
        return false;
    }
    *dc = GetDC(*window);
    PIXELFORMATDESCRIPTOR wanted = {};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cAlphaBits = 8;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = *dc ? ChoosePixelFormat(*dc, &wanted) : 0;
    if (format == 0 || !SetPixelFormat(*dc, format, &wanted)) {
        *why = lastErrorText("choosing an OpenGL pixel format");
        if (*dc) ReleaseDC(*window, *dc);
        DestroyWindow(*window);
        return false;
    }
    return true;
}

// Looks up wglCreateContextAttribsARB through a temporary legacy context on dc (which has a pixel
// format), leaving the calling thread's binding as it was; null (and *why) when that fails.
CreateContextAttribsFn lookUpCreateContextAttribs(HDC dc, std::string* why) {
    const HGLRC previous = wglGetCurrentContext();
    const HDC previousDc = wglGetCurrentDC();
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy || !wglMakeCurrent(dc, legacy)) {
        *why = lastErrorText("wglCreateContext");
        if (legacy) wglDeleteContext(legacy);
        return nullptr;
    }
    auto createContextAttribs = reinterpret_cast<CreateContextAttribsFn>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    wglMakeCurrent(previousDc, previous);
    wglDeleteContext(legacy);
    if (!createContextAttribs) *why = "the driver offers no wglCreateContextAttribsARB";
    return createContextAttribs;
}

}  // namespace

// The context on a hidden window, or on a shown window of width x height when width > 0.
std::unique_ptr<GlContext> GlContext::createOnPlatform(int width, int height, std::string* error) {
    const bool wantFramebuffer = width > 0;
    auto fail = [&](const std::string& text) -> std::unique_ptr<GlContext> {
        if (error)
            *error = (wantFramebuffer ? "cannot create an OpenGL 4.1 context with a " + std::to_string(width) + "x" +
                                            std::to_string(height) + " default framebuffer: "
                                      : std::string("cannot create a headless OpenGL 4.1 context: ")) +
                     text;
        return nullptr;
    };
    if (wantFramebuffer && height <= 0) return fail("the size must be positive");

    HWND window = nullptr;
    HDC dc = nullptr;
    std::string why;
    if (!createWindow(&window, &dc, &why, width, height)) return fail(why);
    auto discardWindow = [&] {
        ReleaseDC(window, dc);
        DestroyWindow(window);
    };
    const CreateContextAttribsFn createContextAttribs = lookUpCreateContextAttribs(dc, &why);
    if (!createContextAttribs) {
        discardWindow();
        return fail(why);
    }
    const int attributes[] = {kWglContextMajorVersion,   4, kWglContextMinorVersion, 1, kWglContextProfileMask,
                              kWglContextCoreProfileBit, 0};
    HGLRC context = createContextAttribs(dc, nullptr, attributes);
    if (!context) {
        why = lastErrorText("wglCreateContextAttribsARB (OpenGL 4.1 core)");
        discardWindow();
        return fail(why);
    }
    auto result = std::make_unique<WglContext>(window, dc, context);
    if (!result->makeCurrent()) return fail(lastErrorText("wglMakeCurrent"));
    return result;
}

}  // namespace host

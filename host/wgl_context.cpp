// GlContext on Windows: a WGL OpenGL 4.1 core context on a window that is never shown. WGL needs a
// device context with a pixel format, which only a window provides; each GlContext owns its window.
// The core context comes from wglCreateContextAttribsARB, an entry point that a temporary legacy
// context on the same window has to be current to look up. A context with a default framebuffer
// draws into a WGL pbuffer of that size (WGL_ARB_pbuffer), or, where the driver offers none, into
// a shown window of that size: a hidden window's pixels are undefined.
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

// From WGL_ARB_pixel_format and WGL_ARB_pbuffer.
constexpr int kWglDrawToPbuffer = 0x202D;
constexpr int kWglSupportOpenGl = 0x2010;
constexpr int kWglPixelType = 0x2013;
constexpr int kWglTypeRgba = 0x202B;
constexpr int kWglColorBits = 0x2014;
constexpr int kWglAlphaBits = 0x201B;
DECLARE_HANDLE(HPBUFFER);
using ChoosePixelFormatFn = BOOL(WINAPI*)(HDC dc, const int* attributes, const FLOAT* floatAttributes, UINT maxFormats,
                                          int* formats, UINT* count);
using CreatePbufferFn = HPBUFFER(WINAPI*)(HDC dc, int format, int width, int height, const int* attributes);
using GetPbufferDcFn = HDC(WINAPI*)(HPBUFFER pbuffer);
using ReleasePbufferDcFn = int(WINAPI*)(HPBUFFER pbuffer, HDC dc);
using DestroyPbufferFn = BOOL(WINAPI*)(HPBUFFER pbuffer);

// The WGL extension entry points this file uses; null where the driver lacks them.
struct WglFunctions {
    CreateContextAttribsFn createContextAttribs = nullptr;
    ChoosePixelFormatFn choosePixelFormat = nullptr;
    CreatePbufferFn createPbuffer = nullptr;
    GetPbufferDcFn getPbufferDc = nullptr;
    ReleasePbufferDcFn releasePbufferDc = nullptr;
    DestroyPbufferFn destroyPbuffer = nullptr;
    bool hasPbuffers() const {
        return choosePixelFormat && createPbuffer && getPbufferDc && releasePbufferDc && destroyPbuffer;
    }
};

// A pbuffer and its device context, freed with the context that draws into it.
struct Pbuffer {
    HPBUFFER handle = nullptr;
    HDC dc = nullptr;
    ReleasePbufferDcFn releaseDc = nullptr;
    DestroyPbufferFn destroy = nullptr;
    void free() {
        if (!handle) return;
        releaseDc(handle, dc);
        destroy(handle);
        handle = nullptr;
    }
};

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
    // Draws into the window's device context, or into the pbuffer's when one is given.
    WglContext(HWND window, HDC dc, HGLRC context, Pbuffer pbuffer = {})
        : window_(window), dc_(dc), context_(context), pbuffer_(pbuffer), drawDc_(pbuffer.handle ? pbuffer.dc : dc) {}

    ~WglContext() override {
        if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
        pbuffer_.free();
        ReleaseDC(window_, dc_);
        DestroyWindow(window_);
    }

    bool makeCurrent() override {
        if (wglGetCurrentContext() == context_ && wglGetCurrentDC() == drawDc_) return true;
        return wglMakeCurrent(drawDc_, context_) == TRUE;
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
    Pbuffer pbuffer_;
    HDC drawDc_;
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

// Looks up the WGL extension entry points through a temporary legacy context on dc (which has a
// pixel format), leaving the calling thread's binding as it was.
bool loadWglFunctions(HDC dc, WglFunctions* functions, std::string* why) {
    const HGLRC previous = wglGetCurrentContext();
    const HDC previousDc = wglGetCurrentDC();
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy || !wglMakeCurrent(dc, legacy)) {
        *why = lastErrorText("wglCreateContext");
        if (legacy) wglDeleteContext(legacy);
        return false;
    }
    auto lookUp = [](const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); };
    functions->createContextAttribs = reinterpret_cast<CreateContextAttribsFn>(lookUp("wglCreateContextAttribsARB"));
    functions->choosePixelFormat = reinterpret_cast<ChoosePixelFormatFn>(lookUp("wglChoosePixelFormatARB"));
    functions->createPbuffer = reinterpret_cast<CreatePbufferFn>(lookUp("wglCreatePbufferARB"));
    functions->getPbufferDc = reinterpret_cast<GetPbufferDcFn>(lookUp("wglGetPbufferDCARB"));
    functions->releasePbufferDc = reinterpret_cast<ReleasePbufferDcFn>(lookUp("wglReleasePbufferDCARB"));
    functions->destroyPbuffer = reinterpret_cast<DestroyPbufferFn>(lookUp("wglDestroyPbufferARB"));
    wglMakeCurrent(previousDc, previous);
    wglDeleteContext(legacy);
    if (!functions->createContextAttribs) {
        *why = "the driver offers no wglCreateContextAttribsARB";
        return false;
    }
    return true;
}

HGLRC createCoreContext(const WglFunctions& functions, HDC dc, std::string* why) {
    const int attributes[] = {kWglContextMajorVersion, 4, kWglContextMinorVersion, 1,
                              kWglContextProfileMask, kWglContextCoreProfileBit, 0};
    HGLRC context = functions.createContextAttribs(dc, nullptr, attributes);
    if (!context) *why = lastErrorText("wglCreateContextAttribsARB (OpenGL 4.1 core)");
    return context;
}

// A width x height RGBA8 pbuffer; false (and *why) when the driver cannot make one.
bool createPbuffer(const WglFunctions& functions, HDC dc, int width, int height, Pbuffer* pbuffer, std::string* why) {
    const int wanted[] = {kWglDrawToPbuffer, TRUE, kWglSupportOpenGl, TRUE, kWglPixelType, kWglTypeRgba,
                          kWglColorBits,     32,   kWglAlphaBits,     8,    0};
    int format = 0;
    UINT count = 0;
    if (!functions.choosePixelFormat(dc, wanted, nullptr, 1, &format, &count) || count == 0) {
        *why = "no pixel format for an RGBA8 pbuffer";
        return false;
    }
    const int noAttributes[] = {0};
    pbuffer->handle = functions.createPbuffer(dc, format, width, height, noAttributes);
    if (!pbuffer->handle) {
        *why = lastErrorText("wglCreatePbufferARB");
        return false;
    }
    pbuffer->dc = functions.getPbufferDc(pbuffer->handle);
    pbuffer->releaseDc = functions.releasePbufferDc;
    pbuffer->destroy = functions.destroyPbuffer;
    return true;
}

// The context on a hidden window, drawing into a pbuffer of width x height when width > 0; where
// pbuffers are missing, on a shown window of that size instead.
std::unique_ptr<GlContext> create(int width, int height, std::string* error) {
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
    if (!createWindow(&window, &dc, &why)) return fail(why);
    auto discardWindow = [&] {
        ReleaseDC(window, dc);
        DestroyWindow(window);
    };
    WglFunctions functions;
    if (!loadWglFunctions(dc, &functions, &why)) {
        discardWindow();
        return fail(why);
    }

    Pbuffer pbuffer;
    if (wantFramebuffer && functions.hasPbuffers()) {
        if (!createPbuffer(functions, dc, width, height, &pbuffer, &why)) {
            discardWindow();
            return fail(why);
        }
    } else if (wantFramebuffer) {
        // No pbuffers: a shown window of the wanted size replaces the hidden one.
        discardWindow();
        if (!createWindow(&window, &dc, &why, width, height)) return fail(why);
    }
    HGLRC context = createCoreContext(functions, pbuffer.handle ? pbuffer.dc : dc, &why);
    if (!context) {
        pbuffer.free();
        discardWindow();
        return fail(why);
    }
    auto result = std::make_unique<WglContext>(window, dc, context, pbuffer);
    if (!result->makeCurrent()) return fail(lastErrorText("wglMakeCurrent"));
    return result;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::createHeadless(std::string* error) { return create(0, 0, error); }

std::unique_ptr<GlContext> GlContext::createWithDefaultFramebuffer(int width, int height, std::string* error) {
    if (width <= 0) {
        if (error) *error = "cannot create an OpenGL 4.1 context with a default framebuffer: the size must be positive";
        return nullptr;
    }
    return create(width, height, error);
}

}  // namespace host

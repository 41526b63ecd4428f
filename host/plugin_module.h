// A loaded FFGL 2 module and thin typed wrappers around its plugMain. Each wrapper passes its
// arguments exactly as the call table of docs/host-interface.md describes and returns the raw
// answer: uint32_t for numbers and result codes, FFMixed where the answer is overloaded (float
// bits or a text pointer), and a pointer where the interface answers one. Only instantiate() maps
// its failure (FF_FAIL in the low half) to nullptr. Anything not covered, such as the retired
// codes 1, 3, 11, 12 and 14 or deliberately malformed input, goes through call().
#pragma once

#include "ffgl/FFGLTypes.h"

#include <memory>
#include <string>

namespace host {

class SharedLibrary;
class HostGlew;

// True when a pointer-typed answer is usable: not null and not FF_FAIL in the low half (no real
// record or text lives at an address ending in 0xFFFFFFFF).
inline bool isPointerAnswer(FFMixed answer) { return answer.PointerValue != nullptr && answer.UIntValue != FF_FAIL; }

// A plugMain code's name for people: "instantiate" for 18, "process frame" for 17, "retired code"
// and "unknown code" for the rest. Safe in a signal handler.
const char* ffglCallName(uint32_t code);

// Every call into the module goes through this class, which marks it as in progress for the crash
// reporter (host/module_crash.h): loading, plugMain, SetLogCallback and unloading.
class PluginModule {
public:
    // Loads the module and looks up plugMain (required) and SetLogCallback (optional). Errors:
    // SharedLibrary::open's when the file cannot be loaded ("'<path>' is cut short: ...", or the
    // loader's message); "'<path>' is not an FFGL module: it exports no plugMain" when the entry
    // point is missing.
    static std::unique_ptr<PluginModule> load(const std::string& path, std::string* error);
    ~PluginModule();  // unloads the module; it calls nothing in it but its finalisers

    // GLEW provided by the host (host_glew.h). A module that needs the system's shared GLEW
    // (named among its needed libraries) expects its host to initialise GLEW in each context
    // before its first GL call; hostGlewLibrary() is that library's soname, empty for modules that
    // load their own entry points and always on Windows.
    const std::string& hostGlewLibrary() const { return glewLibrary_; }
    bool reliesOnHostGlew() const { return !glewLibrary_.empty(); }
    // Initialises the module's GLEW in the current context: call it once in each context, before
    // the module's first call there (initialise, 34, included). Loads the library on first use.
    // True, doing nothing, for a module that does not rely on it; false (and *error: the loader's
    // message or glewInit's error) on failure.
    bool provideGlew(std::string* error);

    const std::string& path() const { return path_; }
    void* symbol(const char* name);  // any export, e.g. test-only functions of fixture modules
    bool hasLogCallback() const { return setLogCallback_ != nullptr; }
    // Calls SetLogCallback (null uninstalls); false when the module does not export it.
    bool setLogCallback(FFLogFn log);

    // Raw plugMain.
    FFMixed call(uint32_t code, FFMixed input, void* instance = nullptr);

    // Identity and capabilities.
    const FFPluginInfo* getInfo();                  // 0
    const FFPluginExtendedInfo* getExtendedInfo();  // 13
    const char* shortName();                        // 33
    uint32_t capability(uint32_t capabilityCode);   // 10
    FFResult initialise();                          // 34
    FFResult deinitialise();                        // 2

    // Parameter information (answered without an instance).
    uint32_t numParameters();                   // 4
    const char* parameterName(uint32_t index);  // 5
    FFMixed parameterDefault(uint32_t index);   // 6: float bits, or text pointer for text/file
    uint32_t parameterType(uint32_t index);     // 15
    // Queries a newer module may answer per instance after a parameter event (46): with `instance`
    // they ask that instance, without it the module's declared records.
    uint32_t numElements(uint32_t index, void* instance = nullptr);                       // 31
    uint32_t parameterUsage(uint32_t index);                                              // 32
    const char* elementName(uint32_t index, uint32_t element, void* instance = nullptr);  // 35
    FFMixed elementValue(uint32_t index, uint32_t element, void* instance = nullptr);     // 36: float bits or FF_FAIL
    FFResult range(uint32_t index, float* min, float* max);                               // 41: fills *min, *max
    FFResult thumbnail(FFGetThumbnail* record);                                           // 42
    uint32_t numFileExtensions(uint32_t index);                                           // 43
    const char* fileExtension(uint32_t index, uint32_t extension);                        // 44
    uint32_t parameterVisibility(uint32_t index, void* instance = nullptr);               // 45
    uint32_t numElementSeparators(uint32_t index, void* instance = nullptr);              // 47
    FFMixed elementSeparator(uint32_t index, uint32_t separator, void* instance = nullptr);  // 48
    // 50 and 51, raw: the plugin copies at most maxToWrite bytes into buffer, adding no terminator.
    FFResult parameterGroup(uint32_t index, char* buffer, uint32_t maxToWrite);
    FFResult parameterDisplayName(uint32_t index, char* buffer, uint32_t maxToWrite, void* instance = nullptr);
    // Conveniences: zero a buffer, call, return its text ("" when nothing was copied). For 51 an
    // FF_FAIL answer (no separate display names) gives "" as well.
    std::string parameterGroup(uint32_t index);
    std::string parameterDisplayName(uint32_t index, void* instance = nullptr);

    // Instances. Calls 18, 17 and 19 need the GL context current.
    void* instantiate(const FFGLViewport& viewport);                              // 18: nullptr on FF_FAIL
    FFResult deinstantiate(void* instance);                                       // 19
    FFResult processOpenGL(void* instance, const FFGLFrame* frame);               // 17
    FFResult resize(void* instance, const FFGLViewport& viewport);                // 23
    FFResult connect(void* instance);                                             // 21
    FFResult disconnect(void* instance);                                          // 22
    uint32_t inputStatus(void* instance, uint32_t input);                         // 16
    FFResult setParameterFloat(void* instance, uint32_t index, float value);      // 8
    FFResult setParameterText(void* instance, uint32_t index, const char* text);  // 8
    FFMixed getParameter(void* instance, uint32_t index);                         // 9: float bits or text pointer
    const char* parameterDisplay(void* instance, uint32_t index);                 // 7
    FFResult setElementValue(void* instance, uint32_t index, uint32_t element, float value);  // 37
    FFResult setTime(void* instance, double seconds);                             // 20 (null pointer: use call())
    FFResult setBeatInfo(void* instance, float bpm, float barPhase);              // 38
    FFResult setHostInfo(void* instance, const char* name, const char* version);  // 39
    FFResult setSampleRate(void* instance, uint32_t rate);                        // 40
    FFResult parameterEvents(void* instance, FFParameterEvents* events);          // 46
    FFResult enableCapability(void* instance, uint32_t capabilityCode);           // 49

private:
    PluginModule() = default;
    uint32_t callUInt(uint32_t code, FFMixed input, void* instance = nullptr) {
        return call(code, input, instance).UIntValue;
    }
    template <class T>
    T* callPointer(uint32_t code, FFMixed input, void* instance = nullptr) {
        return static_cast<T*>(call(code, input, instance).PointerValue);
    }

    std::string path_;
    std::string glewLibrary_;
    std::unique_ptr<HostGlew> glew_;  // declared before library_: the module is unloaded first
    std::unique_ptr<SharedLibrary> library_;
    FFPlugMainFn plugMain_ = nullptr;
    FFSetLogCallbackFn setLogCallback_ = nullptr;
};

}  // namespace host

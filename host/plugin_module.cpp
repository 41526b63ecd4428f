/*
 * Loads an FFGL module and turns typed arguments into calls of its single entry point, plugMain.
 * load() is the one way to get an object: it opens the library, finds the entry points and works
 * out whether the host must supply GLEW. The wrappers pack their arguments into a number, a
 * pointer or a record on the stack and send them through call(), which marks the code as in
 * progress while the module runs. Where a module relies on the host's GLEW, provideGlew() has to
 * come before the module's first call in a context.
 */
#include "host/plugin_module.h"

#include "host/host_glew.h"
#include "host/module_crash.h"
#include "host/platform.h"

#include <vector>

namespace host {

// A code without a case here is reported as unknown, so a new code needs one. The names are string
// literals, valid for the life of the program.
const char* ffglCallName(uint32_t code) {
    switch (code) {
    case FF_GET_INFO: return "get info";
    case FF_DEINITIALISE: return "deinitialise";
    case FF_GET_NUM_PARAMETERS: return "number of parameters";
    case FF_GET_PARAMETER_NAME: return "parameter name";
    case FF_GET_PARAMETER_DEFAULT: return "parameter default";
    case FF_GET_PARAMETER_DISPLAY: return "parameter display";
    case FF_SET_PARAMETER: return "set parameter";
    case FF_GET_PARAMETER: return "get parameter";
    case FF_GET_PLUGIN_CAPS: return "capability";
    case FF_GET_EXTENDED_INFO: return "extended info";
    case FF_GET_PARAMETER_TYPE: return "parameter type";
    case FF_GET_INPUT_STATUS: return "input status";
    case FF_PROCESS_OPENGL: return "process frame";
    case FF_INSTANTIATE_GL: return "instantiate";
    case FF_DEINSTANTIATE_GL: return "deinstantiate";
    case FF_SET_TIME: return "set time";
    case FF_CONNECT: return "connect";
    case FF_DISCONNECT: return "disconnect";
    case FF_RESIZE: return "resize";
    case FF_GET_NUM_PARAMETER_ELEMENTS: return "number of elements";
    case FF_GET_PARAMETER_USAGE: return "parameter usage";
    case FF_GET_PLUGIN_SHORT_NAME: return "short name";
    case FF_INITIALISE_V2: return "initialise";
    case FF_GET_PARAMETER_ELEMENT_NAME: return "element name";
    case FF_GET_PARAMETER_ELEMENT_VALUE: return "element value";
    case FF_SET_PARAMETER_ELEMENT_VALUE: return "set element value";
    case FF_SET_BEAT_INFO: return "set beat info";
    case FF_SET_HOST_INFO: return "set host info";
    case FF_SET_SAMPLE_RATE: return "set sample rate";
    case FF_GET_RANGE: return "parameter range";
    case FF_GET_THUMBNAIL: return "thumbnail";
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: return "number of file extensions";
    case FF_GET_FILE_PARAMETER_EXTENSION: return "file extension";
    case FF_GET_PARAMETER_VISIBILITY: return "parameter visibility";
    case FF_GET_PARAMETER_EVENTS: return "parameter events";
    case FF_GET_NUM_ELEMENT_SEPARATORS: return "number of element separators";
    case FF_GET_ELEMENT_SEPARATOR: return "element separator";
    case FF_ENABLE_PLUGIN_CAP: return "enable capability";
    case FF_GET_PARAMETER_GROUP: return "parameter group";
    case FF_GET_PARAMETER_DISPLAY_NAME: return "parameter display name";
    case FF_INITIALISE:
    case FF_PROCESS_FRAME:
    case FF_INSTANTIATE:
    case FF_DEINSTANTIATE:
    case FF_PROCESS_FRAME_COPY: return "retired code";
    default: return "unknown code";
    }
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string* error) {
    std::unique_ptr<SharedLibrary> library;
    {
        // The marker covers the open alone: the loader runs the module's static initialisers
        // there, and a crash in them is then put down to loading.
        ModuleCall loading(kModuleLoading);
        library = SharedLibrary::open(path, error);
    }
    if (!library) return nullptr;
    auto plugMain = reinterpret_cast<FFPlugMainFn>(library->symbol("plugMain"));
    if (!plugMain) {
        if (error) *error = "'" + path + "' is not an FFGL module: it exports no plugMain";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used. The object is made only once
    // library and plugMain are in hand, which lets the other methods use both unchecked.
    std::unique_ptr<PluginModule> module(new PluginModule());
    module->path_ = path;
    module->plugMain_ = plugMain;
    module->setLogCallback_ = reinterpret_cast<FFSetLogCallbackFn>(library->symbol("SetLogCallback"));
    module->library_ = std::move(library);
    // The file loaded, so it is a module; if its needed libraries cannot be read it is treated as
    // one that loads its own entry points.
    std::vector<std::string> needed;
    // The null error drops the reason for a failure; glewLibrary_ then stays empty and
    // provideGlew() answers true without doing anything.
    if (neededLibraries(path, &needed, nullptr)) module->glewLibrary_ = systemGlewLibrary(needed);
    return module;
}

PluginModule::~PluginModule() {
    ModuleCall unloading(kModuleUnloading);
    // Reset by hand while the marker is alive: left to member destruction, the unloading would run
    // after the marker had gone. glew_ is destroyed after this, once the module is out of memory.
    library_.reset();
}

bool PluginModule::provideGlew(std::string* error) {
    if (!reliesOnHostGlew()) return true;
    // Opened once and kept, then initialised again for whatever context is current. A failed open
    // leaves glew_ null, so the next call tries again.
    if (!glew_) glew_ = HostGlew::open(glewLibrary_, error);
    return glew_ && glew_->initialiseCurrentContext(error);
}

void* PluginModule::symbol(const char* name) { return library_->symbol(name); }

bool PluginModule::setLogCallback(FFLogFn log) {
    if (!setLogCallback_) return false;
    // SetLogCallback is an export of its own and bypasses call(), so it needs its own marker.
    ModuleCall call(kModuleLogCallback);
    setLogCallback_(log);
    return true;
}

// The plugMain wrappers all end here. The marker is a local object, so it lasts until plugMain has
// returned. The input is passed on unchecked, null pointers included.
FFMixed PluginModule::call(uint32_t code, FFMixed input, void* instance) {
    ModuleCall inProgress(code);
    return plugMain_(code, input, instance);
}

// The pointer comes back as the module gave it: FF_FAIL is not turned into null, so a null check
// alone does not prove it usable. call() with isPointerAnswer() tests both.
const FFPluginInfo* PluginModule::getInfo() { return callPointer<const FFPluginInfo>(FF_GET_INFO, ffUInt(0)); }
const FFPluginExtendedInfo* PluginModule::getExtendedInfo() {
    return callPointer<const FFPluginExtendedInfo>(FF_GET_EXTENDED_INFO, ffUInt(0));
}
const char* PluginModule::shortName() { return callPointer<const char>(FF_GET_PLUGIN_SHORT_NAME, ffUInt(0)); }
// The wanted capability travels as the input while the plugMain code stays 10: capability(5) sends
// code 10 with input 5.
uint32_t PluginModule::capability(uint32_t code) { return callUInt(FF_GET_PLUGIN_CAPS, ffUInt(code)); }
FFResult PluginModule::initialise() { return callUInt(FF_INITIALISE_V2, ffUInt(0)); }
FFResult PluginModule::deinitialise() { return callUInt(FF_DEINITIALISE, ffUInt(0)); }

uint32_t PluginModule::numParameters() { return callUInt(FF_GET_NUM_PARAMETERS, ffUInt(0)); }
const char* PluginModule::parameterName(uint32_t index) {
    return callPointer<const char>(FF_GET_PARAMETER_NAME, ffUInt(index));
}
FFMixed PluginModule::parameterDefault(uint32_t index) { return call(FF_GET_PARAMETER_DEFAULT, ffUInt(index)); }
uint32_t PluginModule::parameterType(uint32_t index) { return callUInt(FF_GET_PARAMETER_TYPE, ffUInt(index)); }
uint32_t PluginModule::numElements(uint32_t index, void* instance) {
    return callUInt(FF_GET_NUM_PARAMETER_ELEMENTS, ffUInt(index), instance);
}
uint32_t PluginModule::parameterUsage(uint32_t index) { return callUInt(FF_GET_PARAMETER_USAGE, ffUInt(index)); }

const char* PluginModule::elementName(uint32_t index, uint32_t element, void* instance) {
    // The module gets the address of a local record, so it may read it only until the call
    // returns. The same holds for the other records built in these wrappers.
    FFGetParameterElement record{index, element};
    return callPointer<const char>(FF_GET_PARAMETER_ELEMENT_NAME, ffPointer(&record), instance);
}
FFMixed PluginModule::elementValue(uint32_t index, uint32_t element, void* instance) {
    FFGetParameterElement record{index, element};
    return call(FF_GET_PARAMETER_ELEMENT_VALUE, ffPointer(&record), instance);
}
FFResult PluginModule::range(uint32_t index, float* min, float* max) {
    // The zeros matter when a module fails without filling the record: min and max are stored
    // whatever the result, and then both read 0.
    FFGetRange record{index, 0.0f, 0.0f};
    const FFResult result = callUInt(FF_GET_RANGE, ffPointer(&record));
    if (min) *min = record.min;
    if (max) *max = record.max;
    return result;
}
FFResult PluginModule::thumbnail(FFGetThumbnail* record) { return callUInt(FF_GET_THUMBNAIL, ffPointer(record)); }
uint32_t PluginModule::numFileExtensions(uint32_t index) {
    return callUInt(FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, ffUInt(index));
}
const char* PluginModule::fileExtension(uint32_t index, uint32_t extension) {
    FFGetFileParameterExtension record{index, extension};
    return callPointer<const char>(FF_GET_FILE_PARAMETER_EXTENSION, ffPointer(&record));
}
uint32_t PluginModule::parameterVisibility(uint32_t index, void* instance) {
    return callUInt(FF_GET_PARAMETER_VISIBILITY, ffUInt(index), instance);
}
uint32_t PluginModule::numElementSeparators(uint32_t index, void* instance) {
    return callUInt(FF_GET_NUM_ELEMENT_SEPARATORS, ffUInt(index), instance);
}
FFMixed PluginModule::elementSeparator(uint32_t index, uint32_t separator, void* instance) {
    FFGetElementSeparator record{index, separator};
    return call(FF_GET_ELEMENT_SEPARATOR, ffPointer(&record), instance);
}

FFResult PluginModule::parameterGroup(uint32_t index, char* buffer, uint32_t maxToWrite) {
    FFGetParameterText record{index, {buffer, maxToWrite}};
    return callUInt(FF_GET_PARAMETER_GROUP, ffPointer(&record));
}
FFResult PluginModule::parameterDisplayName(uint32_t index, char* buffer, uint32_t maxToWrite, void* instance) {
    FFGetParameterText record{index, {buffer, maxToWrite}};
    return callUInt(FF_GET_PARAMETER_DISPLAY_NAME, ffPointer(&record), instance);
}

namespace {
constexpr uint32_t kTextBufferSize = 256;
}

std::string PluginModule::parameterGroup(uint32_t index) {
    // The plugin adds no terminator, so one zeroed byte is allocated beyond its limit: a text of
    // 300 bytes is cut to 256, in places 0 to 255, and place 256 still ends the string.
    std::vector<char> buffer(kTextBufferSize + 1, '\0');
    parameterGroup(index, buffer.data(), kTextBufferSize);
    return buffer.data();
}
std::string PluginModule::parameterDisplayName(uint32_t index, void* instance) {
    std::vector<char> buffer(kTextBufferSize + 1, '\0');
    // Unlike the group text, whose result is not looked at, this one is dropped on any answer but
    // FF_SUCCESS, even if bytes were copied.
    if (parameterDisplayName(index, buffer.data(), kTextBufferSize, instance) != FF_SUCCESS) return {};
    return buffer.data();
}

void* PluginModule::instantiate(const FFGLViewport& viewport) {
    const FFMixed answer = call(FF_INSTANTIATE_GL, ffPointer(&viewport));
    // Only the low half is compared, since a failing module answers a 32-bit number and the rest
    // of the pointer need not be zero. A null check would take such an answer for an instance.
    return answer.UIntValue == FF_FAIL ? nullptr : answer.PointerValue;
}
FFResult PluginModule::deinstantiate(void* instance) { return callUInt(FF_DEINSTANTIATE_GL, ffUInt(0), instance); }
FFResult PluginModule::processOpenGL(void* instance, const FFGLFrame* frame) {
    return callUInt(FF_PROCESS_OPENGL, ffPointer(frame), instance);
}
FFResult PluginModule::resize(void* instance, const FFGLViewport& viewport) {
    return callUInt(FF_RESIZE, ffPointer(&viewport), instance);
}
FFResult PluginModule::connect(void* instance) { return callUInt(FF_CONNECT, ffUInt(0), instance); }
FFResult PluginModule::disconnect(void* instance) { return callUInt(FF_DISCONNECT, ffUInt(0), instance); }
uint32_t PluginModule::inputStatus(void* instance, uint32_t input) {
    return callUInt(FF_GET_INPUT_STATUS, ffUInt(input), instance);
}
// Code 8 serves floats and texts alike, and the record has no field telling which it holds, so the
// caller chooses between this and setParameterText by the parameter's type.
FFResult PluginModule::setParameterFloat(void* instance, uint32_t index, float value) {
    FFSetParameter record{index, ffFloat(value)};
    return callUInt(FF_SET_PARAMETER, ffPointer(&record), instance);
}
FFResult PluginModule::setParameterText(void* instance, uint32_t index, const char* text) {
    FFSetParameter record{index, ffPointer(text)};
    return callUInt(FF_SET_PARAMETER, ffPointer(&record), instance);
}
FFMixed PluginModule::getParameter(void* instance, uint32_t index) {
    return call(FF_GET_PARAMETER, ffUInt(index), instance);
}
const char* PluginModule::parameterDisplay(void* instance, uint32_t index) {
    return callPointer<const char>(FF_GET_PARAMETER_DISPLAY, ffUInt(index), instance);
}
FFResult PluginModule::setElementValue(void* instance, uint32_t index, uint32_t element, float value) {
    FFSetParameterElementValue record{index, element, ffFloat(value)};
    return callUInt(FF_SET_PARAMETER_ELEMENT_VALUE, ffPointer(&record), instance);
}
FFResult PluginModule::setTime(void* instance, double seconds) {
    // The module is given a pointer to this call's own copy of seconds, which is gone on return.
    return callUInt(FF_SET_TIME, ffPointer(&seconds), instance);
}
FFResult PluginModule::setBeatInfo(void* instance, float bpm, float barPhase) {
    FFSetBeatInfo record{bpm, barPhase};
    return callUInt(FF_SET_BEAT_INFO, ffPointer(&record), instance);
}
FFResult PluginModule::setHostInfo(void* instance, const char* name, const char* version) {
    FFSetHostInfo record{name, version};
    return callUInt(FF_SET_HOST_INFO, ffPointer(&record), instance);
}
FFResult PluginModule::setSampleRate(void* instance, uint32_t rate) {
    return callUInt(FF_SET_SAMPLE_RATE, ffUInt(rate), instance);
}
// The record goes both ways: the caller sets capacity and array, the module answers its count in
// numEvents. Cap that count at the capacity before reading, as ParameterEventPoller does.
FFResult PluginModule::parameterEvents(void* instance, FFParameterEvents* events) {
    return callUInt(FF_GET_PARAMETER_EVENTS, ffPointer(events), instance);
}
FFResult PluginModule::enableCapability(void* instance, uint32_t code) {
    return callUInt(FF_ENABLE_PLUGIN_CAP, ffUInt(code), instance);
}

}  // namespace host

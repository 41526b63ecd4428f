// plugMain: the one entry point through which the host reaches the plugin. Every function code of
// the interface is answered here, from the registration record, from the prototype instance (for
// queries that come without an instance) or by a virtual operation of the host's instance.
#include <cstring>
#include <new>

#include "ffgl/FFGLExport.h"
#include "ffgl/FFGLPlugin.h"
#include "ffgl/FFGLPluginInfo.h"
#include "ffgl/FFGLTypes.h"

namespace {

// The instance that answers parameter and capability queries made without an instance. Created on
// first need (or by code 34), destroyed by code 2, or when the module is unloaded by a host that
// never sent code 2; it never receives GL, frames or values.
struct PrototypeSlot {
    // Owned here: prototype() fills it and destroyPrototype() empties it. Null means no prototype
    // exists at the moment, either because none was needed yet, because creation failed, or
    // because code 2 removed it.
    CFFGLPlugin* instance = nullptr;
    // Deleting null does nothing, so this has no effect after destroyPrototype() has cleared the
    // pointer.
    ~PrototypeSlot() { delete instance; }
};
PrototypeSlot gPrototype;

// Failure travels in the same FFMixed as a real answer, as an unsigned integer. Queries that
// answer with a pointer mostly report a miss as a null pointer instead, so the kind of miss
// depends on the code.
FFMixed fail() { return ffUInt(FF_FAIL); }

FFMixed result(FFResult code) { return ffUInt(code); }

// Asks the registered factory for a new plugin and hands ownership to the caller. Returns null
// when nothing is registered, the registration has no factory, or the factory reports anything but
// FF_SUCCESS, so callers need only one null check.
CFFGLPlugin* createThroughFactory() {
    const CFFGLPluginInfo* registration = CFFGLPluginInfo::Registered();
    if (registration == nullptr || registration->GetFactory() == nullptr) return nullptr;
    CFFGLPlugin* instance = nullptr;
    if (registration->GetFactory()(&instance) != FF_SUCCESS) return nullptr;
    return instance;
}

// A failed creation leaves the slot null, so the next query tries the factory again instead of
// remembering the failure.
CFFGLPlugin* prototype() {
    if (gPrototype.instance == nullptr) gPrototype.instance = createThroughFactory();
    return gPrototype.instance;
}

// The pointer must be cleared after the delete: a later query then builds a fresh prototype, and
// the slot's destructor does not delete the same object twice. Strings whose addresses were handed
// out from the prototype die with it.
void destroyPrototype() {
    delete gPrototype.instance;
    gPrototype.instance = nullptr;
}

// Decides how a parameter's value travels: text and file parameters as a character pointer, all
// others as a float. Defaults, code 18, and the set and get codes all branch on this, so a new
// text-like type has to be added here.
bool isTextType(uint32_t type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

// Copies min(maxToWrite, length) bytes of `text` into the host's buffer, without a terminator:
// hosts zero the buffer first.
void copyToHostBuffer(const FFCharBuffer& buffer, const std::string& text) {
    // With the text "Dots" and room for 16 bytes, 4 are copied; with room for 3, the host gets
    // "Dot". Empty text or no room gives 0, and the buffer's address is then not touched.
    std::size_t count = text.size() < buffer.maxToWrite ? text.size() : buffer.maxToWrite;
    if (count > 0) std::memcpy(buffer.address, text.data(), count);
}

// Code 18: create, apply every default, then initialise GL with the host's viewport.
FFMixed instantiateGL(const FFGLViewport* viewport) {
    // Refused before anything is created, so there is nothing to undo.
    if (viewport == nullptr) return fail();
    // Each host instance is a new object, separate from the prototype, which stays free of GL and
    // host values.
    CFFGLPlugin* instance = createThroughFactory();
    if (instance == nullptr) return fail();

    // Defaults go through the same setters the host's own values use, so the instance holds a full
    // set of values before InitGL runs.
    for (uint32_t i = 0; i < instance->GetNumParams(); ++i) {
        const CFFGLPluginManager::ParamInfo* info = instance->FindParamInfo(i);
        if (info == nullptr || info->type == FF_TYPE_BUFFER) continue;  // a buffer's values are its elements
        FFResult applied = isTextType(info->type) ? instance->SetTextParameter(i, info->defaultText.c_str())
                                                  : instance->SetFloatParameter(i, info->defaultValue);
        // InitGL has not run yet, so deleting the object is enough here; the failure path further
        // down also needs DeInitGL.
        if (applied != FF_SUCCESS) {
            delete instance;
            return fail();
        }
    }

    // The GL entry points are loaded by the instance's own InitGL, once per process.
    if (instance->InitGL(viewport) != FF_SUCCESS) {
        // DeInitGL runs even though InitGL failed, so that whatever was set up before the failure
        // can be given back before the object goes.
        instance->DeInitGL();
        delete instance;
        return fail();
    }
    // Comes last, after the defaults and InitGL, so that parameter events start only once the
    // instance is complete.
    instance->StartRaisingParamEvents();
    // From here the host owns the instance. It passes this pointer back with later calls, until
    // the deinstantiate code deletes it.
    return ffPointer(instance);
}

// Takes the instance down in reverse: disconnect if still connected, release GL, then delete. GL
// has to go before the object, because the plugin's destructor leaves GL objects alone. The host's
// pointer is invalid afterwards. The caller has already ruled out null.
FFMixed deinstantiateGL(CFFGLPlugin* instance) {
    if (instance->IsConnected()) instance->Disconnect();
    instance->DeInitGL();
    delete instance;
    return result(FF_SUCCESS);
}

// Always answered from the prototype, since capabilities belong to the plugin and not to one
// instance. A capability not listed answers FF_FALSE, meaning unsupported; FF_FAIL is left for the
// case where no prototype can be made.
FFMixed capability(uint32_t code) {
    CFFGLPlugin* proto = prototype();
    if (proto == nullptr) return fail();
    switch (code) {
    case FF_CAP_SET_TIME: return ffUInt(proto->IsTimeSupported() ? FF_TRUE : FF_FALSE);
    // The two input codes answer with a count, unlike the yes-or-no capabilities around them.
    case FF_CAP_MINIMUM_INPUT_FRAMES: return ffUInt(proto->GetMinInputs());
    case FF_CAP_MAXIMUM_INPUT_FRAMES: return ffUInt(proto->GetMaxInputs());
    case FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION:
        return ffUInt(proto->IsTopLeftTextureOrientationSupported() ? FF_TRUE : FF_FALSE);
    default: return ffUInt(FF_FALSE);
    }
}

// Answers the codes that describe parameters. Without an instance they are read from the
// prototype; with one, from that instance, whose visibility, display names and option elements
// may have changed since (it raises parameter events, code 46, when they do).
FFMixed parameterQuery(uint32_t code, FFMixed input, CFFGLPlugin* instance) {
    // Despite its name, this is the host's own instance whenever one was passed.
    CFFGLPlugin* proto = instance != nullptr ? instance : prototype();
    if (proto == nullptr) return fail();
    using ParamInfo = CFFGLPluginManager::ParamInfo;

    switch (code) {
    case FF_GET_NUM_PARAMETERS: return ffUInt(proto->GetNumParams());
    // The answer points into the parameter's own string, so it is valid only while that object
    // lives and the string is unchanged. An unknown index gives a null pointer, not FF_FAIL.
    case FF_GET_PARAMETER_NAME: {
        const ParamInfo* info = proto->FindParamInfo(input.UIntValue);
        return ffPointer(info != nullptr ? info->name.c_str() : nullptr);
    }
    case FF_GET_PARAMETER_DEFAULT: {
        const ParamInfo* info = proto->FindParamInfo(input.UIntValue);
        if (info == nullptr) return fail();
        if (isTextType(info->type)) return ffPointer(info->defaultText.c_str());
        return ffFloat(info->defaultValue);
    }
    case FF_GET_PARAMETER_TYPE: return ffUInt(proto->GetParamType(input.UIntValue));
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
        const ParamInfo* info = proto->FindParamInfo(input.UIntValue);
        if (info == nullptr) return fail();
        // Only options and buffers have a list to count: an option with ten labels answers 10, a
        // plain slider 1.
        const bool listed = info->type == FF_TYPE_OPTION || info->type == FF_TYPE_BUFFER;
        return ffUInt(listed ? static_cast<uint32_t>(info->elements.size()) : 1u);
    }
    case FF_GET_PARAMETER_USAGE: {
        const ParamInfo* info = proto->FindParamInfo(input.UIntValue);
        return info != nullptr ? ffUInt(info->usage) : fail();
    }
    case FF_GET_PARAMETER_VISIBILITY: {
        const ParamInfo* info = proto->FindParamInfo(input.UIntValue);
        return info != nullptr ? ffUInt(info->visible ? FF_TRUE : FF_FALSE) : fail();
    }
    // An unknown index answers 0 here, the same as a parameter without separators.
    case FF_GET_NUM_ELEMENT_SEPARATORS: {
        const ParamInfo* info = proto->FindParamInfo(input.UIntValue);
        return ffUInt(info != nullptr ? static_cast<uint32_t>(info->separators.size()) : 0u);
    }
    case FF_GET_ELEMENT_SEPARATOR: {
        auto* query = static_cast<const FFGetElementSeparator*>(input.PointerValue);
        if (query == nullptr) return fail();
        const ParamInfo* info = proto->FindParamInfo(query->ParameterNumber);
        // Separator numbers count from 0, so with two separators 0 and 1 are answered and 2 fails.
        // The null test must stay first, as the second test reads through info.
        if (info == nullptr || query->SeparatorNumber >= info->separators.size()) return fail();
        return ffUInt(info->separators[query->SeparatorNumber]);
    }
    case FF_GET_PARAMETER_DISPLAY_NAME: {
        auto* query = static_cast<FFGetParameterText*>(input.PointerValue);
        // Both parts of the buffer are checked before the parameter is looked up: a host that
        // offers no room or no address gets a failure, not an empty success.
        if (query == nullptr || query->Buffer.maxToWrite == 0 || query->Buffer.address == nullptr) return fail();
        const ParamInfo* info = proto->FindParamInfo(query->ParameterNumber);
        // Without a separate display name the host shows the parameter name.
        if (info == nullptr || !info->hasDisplayName) return fail();
        copyToHostBuffer(query->Buffer, info->displayName);
        return result(FF_SUCCESS);
    }
    // Name and value share one lookup and differ only in the answer: a miss is a null pointer for
    // the name and FF_FAIL for the value.
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        auto* query = static_cast<const FFGetParameterElement*>(input.PointerValue);
        if (query == nullptr) return fail();
        const ParamInfo* info = proto->FindParamInfo(query->ParameterNumber);
        // The null test short-circuits, so elements is read only for a parameter that exists.
        bool known = info != nullptr && query->ElementNumber < info->elements.size();
        if (code == FF_GET_PARAMETER_ELEMENT_NAME)
            return ffPointer(known ? info->elements[query->ElementNumber].label.c_str() : nullptr);
        return known ? ffFloat(info->elements[query->ElementNumber].value) : fail();
    }
    case FF_GET_RANGE: {
        auto* query = static_cast<FFGetRange*>(input.PointerValue);
        if (query == nullptr) return fail();
        const ParamInfo* info = proto->FindParamInfo(query->ParameterNumber);
        // Fails before writing, so the host's record keeps its contents when the parameter is
        // unknown.
        if (info == nullptr) return fail();
        query->min = info->min;
        query->max = info->max;
        return result(FF_SUCCESS);
    }
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: {
        const ParamInfo* info = proto->FindParamInfo(input.UIntValue);
        return ffUInt(info != nullptr ? static_cast<uint32_t>(info->fileExtensions.size()) : 0u);
    }
    case FF_GET_FILE_PARAMETER_EXTENSION: {
        auto* query = static_cast<const FFGetFileParameterExtension*>(input.PointerValue);
        if (query == nullptr) return fail();
        const ParamInfo* info = proto->FindParamInfo(query->ParameterNumber);
        bool known = info != nullptr && query->ExtensionNumber < info->fileExtensions.size();
        return ffPointer(known ? info->fileExtensions[query->ExtensionNumber].c_str() : nullptr);
    }
    // Unlike the display name query, an unknown parameter still succeeds here and leaves the
    // buffer as the host prepared it, which reads as an empty group name when it was zeroed.
    case FF_GET_PARAMETER_GROUP: {
        auto* query = static_cast<FFGetParameterText*>(input.PointerValue);
        if (query == nullptr || query->Buffer.maxToWrite == 0 || query->Buffer.address == nullptr) return fail();
        if (const ParamInfo* info = proto->FindParamInfo(query->ParameterNumber))
            copyToHostBuffer(query->Buffer, info->group);
        return result(FF_SUCCESS);
    }
    default: return fail();
    }
}

// Code 42, as hosts ask: first with no buffer for the size, then with a buffer of that size.
FFMixed thumbnail(FFGetThumbnail* record) {
    if (record == nullptr) return fail();
    const CFFGLPlugin* proto = prototype();
    // Width 0 is the mark for no thumbnail. The null test comes first because the second one calls
    // through the prototype.
    if (proto == nullptr || proto->GetThumbnail().width == 0) {
        record->width = 0;  // no embedded thumbnail
        record->height = 0;
        return fail();
    }
    const CFFGLPluginManager::Thumbnail& t = proto->GetThumbnail();
    // Pixels go only into a buffer the host sized from the first answer, which it hands back.
    const bool sized = record->width == t.width && record->height == t.height;
    // Must stay below the comparison: written earlier, these lines would overwrite the host's
    // numbers and make every buffer look correctly sized.
    record->width = t.width;
    record->height = t.height;
    // The first of the two calls ends here, with the size as its answer. For a 160 by 120 picture
    // the host then needs 19200 words, or 76800 bytes.
    if (record->rgbaPixelBuffer == nullptr) return result(FF_SUCCESS);
    // Nothing is copied on a mismatch, but the record now holds the true size, so the host can
    // allocate again and repeat the call.
    if (!sized) return fail();
    // The words go out in the machine's own byte order, as the host reads them back.
    std::memcpy(record->rgbaPixelBuffer, t.pixels.data(), t.pixels.size() * sizeof(uint32_t));
    return result(FF_SUCCESS);
}

// Answers the codes that act on one host instance; a null instance fails them all.
FFMixed instanceCall(uint32_t code, FFMixed input, CFFGLPlugin* instance) {
    // This one check lets every case below, and deinstantiateGL, use the instance without testing
    // it again.
    if (instance == nullptr) return fail();

    switch (code) {
    case FF_GET_PARAMETER_DISPLAY: return ffPointer(instance->GetParameterDisplay(input.UIntValue));
    case FF_SET_PARAMETER: {
        auto* set = static_cast<const FFSetParameter*>(input.PointerValue);
        if (set == nullptr) return fail();
        // The parameter's own type, not anything in the host's record, decides whether the new
        // value is read as a pointer or as a float.
        if (isTextType(instance->GetParamType(set->ParameterNumber)))
            return result(instance->SetTextParameter(set->ParameterNumber,
                                                     static_cast<const char*>(set->NewParameterValue.PointerValue)));
        return result(instance->SetFloatParameter(set->ParameterNumber, ffToFloat(set->NewParameterValue)));
    }
    case FF_GET_PARAMETER: {
        uint32_t index = input.UIntValue;
        uint32_t type = instance->GetParamType(index);
        // An unknown index answers a plain 0, not FF_FAIL.
        if (type == FF_FAIL) return ffUInt(0);
        if (isTextType(type)) return ffPointer(instance->GetTextParameter(index));
        return ffFloat(instance->GetFloatParameter(index));
    }
    case FF_GET_INPUT_STATUS: return ffUInt(instance->GetInputStatus(input.UIntValue));
    case FF_PROCESS_OPENGL:
        // A host may send frames without sending the connect code first; the first frame then
        // connects. The same happens on the first frame after a disconnect.
        if (!instance->IsConnected()) instance->Connect();
        return result(instance->ProcessOpenGL(static_cast<const FFGLFrame*>(input.PointerValue)));
    case FF_DEINSTANTIATE_GL: return deinstantiateGL(instance);
    case FF_SET_TIME: {
        auto* seconds = static_cast<const double*>(input.PointerValue);
        if (seconds == nullptr) return fail();
        return result(instance->SetTime(*seconds));
    }
    case FF_CONNECT: return result(instance->Connect());
    case FF_DISCONNECT: return result(instance->Disconnect());
    case FF_RESIZE: return result(instance->Resize(static_cast<const FFGLViewport*>(input.PointerValue)));
    // Writes straight into the element list, bypassing SetFloatParameter. This is how buffer
    // values arrive, since instantiateGL leaves buffers out of its default loop.
    case FF_SET_PARAMETER_ELEMENT_VALUE: {
        auto* set = static_cast<const FFSetParameterElementValue*>(input.PointerValue);
        if (set == nullptr) return fail();
        CFFGLPluginManager::ParamInfo* info = instance->FindParamInfo(set->ParameterNumber);
        if (info == nullptr || set->ElementNumber >= info->elements.size()) return fail();
        info->elements[set->ElementNumber].value = ffToFloat(set->NewParameterValue);
        return result(FF_SUCCESS);
    }
    case FF_SET_BEAT_INFO: {
        auto* beat = static_cast<const FFSetBeatInfo*>(input.PointerValue);
        if (beat == nullptr) return fail();
        instance->SetBeatInfo(beat->bpm, beat->barPhase);
        return result(FF_SUCCESS);
    }
    case FF_SET_HOST_INFO: {
        auto* host = static_cast<const FFSetHostInfo*>(input.PointerValue);
        if (host == nullptr) return fail();
        instance->SetHostInfo(host->name, host->version);
        return result(FF_SUCCESS);
    }
    case FF_SET_SAMPLE_RATE: instance->SetSampleRate(input.UIntValue); return result(FF_SUCCESS);
    case FF_GET_PARAMETER_EVENTS: {
        auto* events = static_cast<FFParameterEvents*>(input.PointerValue);
        if (events == nullptr) return fail();
        // numEvents works in both directions: the host's number goes in along with its array, and
        // the number TakeParamEvents returns replaces it.
        events->numEvents = instance->TakeParamEvents(events->events, events->numEvents);
        return result(FF_SUCCESS);
    }
    case FF_ENABLE_PLUGIN_CAP:
        // Top-left orientation is the only capability a host can switch on; asking for another one
        // fails without touching the instance.
        if (input.UIntValue != FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION) return fail();
        return result(instance->EnableTopLeftTextureOrientation());
    default: return fail();
    }
}

// Routes each code by what it needs: the registration record, the prototype, an optional instance
// or a required one. A code handled in parameterQuery or instanceCall must be listed here too,
// otherwise it falls to the default and fails.
FFMixed dispatch(uint32_t code, FFMixed input, CFFGLPlugin* instance) {
    switch (code) {
    case FF_GET_INFO: {
        const CFFGLPluginInfo* registration = CFFGLPluginInfo::Registered();
        return registration != nullptr ? ffPointer(registration->GetPluginInfo()) : fail();
    }
    case FF_GET_EXTENDED_INFO: {
        const CFFGLPluginInfo* registration = CFFGLPluginInfo::Registered();
        return registration != nullptr ? ffPointer(registration->GetPluginExtendedInfo()) : fail();
    }
    // Builds the prototype now, so a factory that cannot deliver shows up at initialisation and
    // not at the first query.
    case FF_INITIALISE_V2: return result(prototype() != nullptr ? FF_SUCCESS : FF_FAIL);
    // Host instances are not affected; only the prototype goes.
    case FF_DEINITIALISE: destroyPrototype(); return result(FF_SUCCESS);
    case FF_GET_PLUGIN_CAPS: return capability(input.UIntValue);
    case FF_GET_PLUGIN_SHORT_NAME: {
        CFFGLPlugin* proto = prototype();
        return ffPointer(proto != nullptr ? proto->GetShortName() : nullptr);
    }

    // These work with or without an instance, so a host can list the parameters before creating
    // one.
    case FF_GET_NUM_PARAMETERS:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_PARAMETER_VISIBILITY:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_RANGE:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
    case FF_GET_ELEMENT_SEPARATOR:
    case FF_GET_PARAMETER_DISPLAY_NAME:
    case FF_GET_PARAMETER_GROUP: return parameterQuery(code, input, instance);

    case FF_GET_THUMBNAIL: return thumbnail(static_cast<FFGetThumbnail*>(input.PointerValue));

    // The instance argument is ignored: this code makes one and returns it.
    case FF_INSTANTIATE_GL: return instantiateGL(static_cast<const FFGLViewport*>(input.PointerValue));

    // These need a host instance; instanceCall fails them when it is null.
    case FF_GET_PARAMETER_DISPLAY:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEAT_INFO:
    case FF_SET_HOST_INFO:
    case FF_SET_SAMPLE_RATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_ENABLE_PLUGIN_CAP: return instanceCall(code, input, instance);

    // The retired FreeFrame 1 codes (1, 3, 11, 12, 14) and every unknown code.
    default: return fail();
    }
}

}  // namespace

FF_EXPORT FFMixed FF_CALL plugMain(uint32_t functionCode, FFMixed input, void* instance) {
    // No exception may reach the host: anything thrown below becomes a plain failure.
    try {
        // The cast is exact because instantiateGL hands out the pointer as a CFFGLPlugin*.
        // Returning a derived type's address there would break it if the base did not sit at the
        // same address.
        return dispatch(functionCode, input, static_cast<CFFGLPlugin*>(instance));
    } catch (...) {
        // This also covers creation: the factory's nothrow new reports only a failed allocation of
        // the object itself, while an exception from its constructor, such as a vector running out
        // of memory, passes through and ends here.
        return ffUInt(FF_FAIL);
    }
}

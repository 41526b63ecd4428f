/*
 * Plays a list of described calls against a loaded FFGL plugin as a host would, and gathers
 * breaches of the GL state contract and GL objects left behind. runSequence() drives it: a
 * CallRunner uploads its input pictures, run() turns each PlugCall into the argument its code
 * expects, and the answer is then read through. Instances live in slots, each with its own render
 * target and viewport; instantiate() fills a slot and deinstantiate() empties it. Instantiating,
 * rendering and destroying a live instance go through checked(), which compares the GL state
 * afterwards. finish() has to run before the violations are collected, because destroying the
 * remaining instances can add more.
 */
#include "host/drivers/call_runner.h"

#include "host/drivers/test_picture.h"
#include "host/gl_state_validator.h"
#include "host/host_session.h"
#include "host/log_sink.h"

#include <algorithm>
#include <cstring>

namespace host::drivers {
namespace {

constexpr int kMaxHostSide = 256;                   // the host's framebuffers stay small whatever the viewport says
constexpr uint32_t kMaxTextBytes = (4u << 20) + 1;  // past the plugin's 1 MiB cut, short of absurd
// Upper limit of the real text buffer behind a group or display name query, however much the call
// announces.
constexpr uint32_t kMaxHostBuffer = 1u << 20;

// The unsigned side is read as a signed number first, so 0xFFFFFFFF becomes -1 and ends up as 1,
// as 0 does, while 1920 ends up as 256.
int hostSide(uint32_t side) {
    const int64_t asInt = static_cast<int32_t>(side);
    return static_cast<int>(std::clamp<int64_t>(asInt, 1, kMaxHostSide));
}

// Each byte lies between 1 and 255, so no zero cuts the text short and strlen gives back the full
// capped length. With seed 0 the bytes run 1, 8, 15 and so on, which makes no attempt at valid
// UTF-8.
std::string makeText(const TextRecipe& recipe) {
    std::string text(std::min(recipe.length, kMaxTextBytes), '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(1 + (recipe.seed + i * 7) % 255);
    return text;
}

// A text answer is read to its end; the length keeps the read from being optimised away.
size_t readText(FFMixed answer) {
    // An answer that is not a pointer counts as length 0 and is not followed.
    return isPointerAnswer(answer) ? std::strlen(static_cast<const char*>(answer.PointerValue)) : 0;
}

// Tells the codes whose argument is a pointer to a record from those that take a number or
// nothing; only for the former does a call's nullRecord flag have an effect. A record case added
// to callPlugMain() needs its code here too, or its null variant is silently sent with the real
// record.
bool takesRecord(uint32_t code) {
    switch (code) {
    case FF_SET_PARAMETER:
    case FF_PROCESS_OPENGL:
    case FF_INSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_RESIZE:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEAT_INFO:
    case FF_SET_HOST_INFO:
    case FF_GET_RANGE:
    case FF_GET_THUMBNAIL:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_PARAMETER_EVENTS:
    case FF_GET_ELEMENT_SEPARATOR:
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME: return true;
    default: return false;
    }
}

// A float picture with values past 1 and below 0, as HDR pipelines hand in.
std::vector<float> pictureFPixels(int w, int h) {
    // Four floats per pixel, rows one after the other; the cast widens the product before it can
    // overflow an int.
    std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            // At 40 by 30, red climbs from 0 to 3.9 and green from -0.25 to about 0.72, while blue
            // jumps to 16 on every fifth diagonal.
            p[0] = 4.0f * static_cast<float>(x) / static_cast<float>(w);
            p[1] = static_cast<float>(y) / static_cast<float>(h) - 0.25f;
            p[2] = ((x + y) % 5 == 0) ? 16.0f : 0.5f;
            p[3] = 1.0f;
        }
    return pixels;
}

}  // namespace

ParameterKinds ParameterKinds::query(HostSession& session) {
    ParameterKinds kinds;
    PluginModule& plugin = session.plugin();
    const uint32_t count = plugin.numParameters();
    // The limit of 4096 keeps an absurd parameter count from stalling the loop; parameters beyond
    // it have no recorded type and are handled as numbers.
    for (uint32_t i = 0; i < count && i < 4096; ++i) kinds.types.push_back(plugin.parameterType(i));
    return kinds;
}

// An index past the recorded types counts as not text, so callPlugMain() sends it plain bits and
// readAnswer() does not follow its answer as a pointer.
bool ParameterKinds::isText(uint32_t index) const {
    return index < types.size() && (types[index] == FF_TYPE_TEXT || types[index] == FF_TYPE_FILE);
}

// The context is made current before the pictures are created, since their uploads are GL calls.
CallRunner::CallRunner(HostSession& session, ParameterKinds kinds) : session_(session), kinds_(std::move(kinds)) {
    session_.context().makeCurrent();
    const GlApi& gl = session_.gl();
    picture8_ = makeTestPicture(gl, 64, 36, 128, 64);  // the used part of a larger allocation
    const std::vector<float> pixelsF = pictureFPixels(40, 30);
    pictureF_.create(gl, 40, 30, 40, 30, GL_RGBA32F, pixelsF.data());
}

// Gives back the render targets and the pictures only. Instances still alive are not destroyed
// here, which is the work of finish().
CallRunner::~CallRunner() {
    for (Slot& slot : slots_) slot.target.release();
    picture8_.release();
    pictureF_.release();
}

// Null for an index out of range as well as for a slot without an instance, so callers need a
// single test for both.
CallRunner::Slot* CallRunner::slotOf(uint8_t slot) {
    return slot < kInstanceSlots && slots_[slot].instance != nullptr ? &slots_[slot] : nullptr;
}

// Runs body with the given framebuffer and viewport in place, then records how the GL state
// differs from what the host had set up. A width of 0xFFFFFFFF turns into -1 as a GLint and is
// raised to 0, because glViewport rejects negative sizes with an error. The plugin's answer is
// passed on unchanged, whether or not there were violations.
template <class Body>
FFMixed CallRunner::checked(const std::string& what, GLuint framebuffer, const FFGLViewport& viewport, Body body) {
    const GlApi& gl = session_.gl();
    ExpectedHostState expected;
    expected.framebuffer = framebuffer;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The viewport a host has for that record; GL limits it as it limits the plugin's own.
    gl.Viewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
                std::max<GLint>(0, static_cast<GLint>(viewport.width)),
                std::max<GLint>(0, static_cast<GLint>(viewport.height)));
    // The expectation is read back rather than copied from the request: GL clamps large sizes to
    // its own maximum, and comparing with the unclamped numbers would blame the plugin for that.
    gl.GetIntegerv(GL_VIEWPORT, expected.viewport);
    const FFMixed answer = body();
    for (const std::string& line : checkContextContract(gl, expected)) violations_.push_back(what + ": " + line);
    return answer;
}

// Installing or removing the log callback does not go through plugMain, so those two kinds return
// a made-up success and have no answer to read.
FFMixed CallRunner::run(const PlugCall& call) {
    switch (call.kind) {
    case CallKind::InstallLog: session_.plugin().setLogCallback(LogSink::callback()); return ffUInt(FF_SUCCESS);
    case CallKind::RemoveLog: session_.plugin().setLogCallback(nullptr); return ffUInt(FF_SUCCESS);
    case CallKind::PlugMain: break;
    }
    const FFMixed answer = callPlugMain(call);
    readAnswer(call, answer);
    return answer;
}

void CallRunner::runAll(const std::vector<PlugCall>& calls) {
    for (const PlugCall& call : calls) run(call);
}

// Builds the argument for one call code and forwards it. The records, texts and buffers are locals
// that last until the plugin returns, so they must be declared in the same scope as the call. A
// slot without an instance gives a null instance pointer, and the call is still made.
FFMixed CallRunner::callPlugMain(const PlugCall& call) {
    PluginModule& plugin = session_.plugin();
    Slot* slot = slotOf(call.slot);
    void* instance = slot ? slot->instance : nullptr;
    const bool nullRecord = call.nullRecord && takesRecord(call.code);
    // Swaps the record for a null pointer when the call asks for it; the record itself is built
    // either way.
    auto record = [&](const void* pointer) { return ffPointer(nullRecord ? nullptr : pointer); };

    switch (call.code) {
    case FF_INSTANTIATE_GL: return instantiate(call);
    case FF_DEINSTANTIATE_GL:
        if (slot) return deinstantiate(call.slot, describeCall(call));
        // With no live instance there is no target to bind either, so the call goes out unchecked
        // with a null instance.
        return plugin.call(call.code, ffUInt(0), nullptr);
    case FF_PROCESS_OPENGL:
        // A live instance gets either a full frame or, with nullRecord, a null pointer; both run
        // under checked(), since even a refused frame must leave the GL state as it was. Without
        // an instance the argument is null in any case.
        if (slot && !nullRecord) return processFrame(call, instance);
        if (slot)
            return checked(describeCall(call), slot->target.fbo(), slot->viewport,
                           [&] { return plugin.call(call.code, ffPointer(nullptr), instance); });
        return plugin.call(call.code, record(nullptr), nullptr);
    case FF_RESIZE: {
        const FFGLViewport viewport = call.viewport;
        const FFMixed answer = plugin.call(call.code, record(&viewport), instance);
        // The slot takes the new size whatever the plugin answers, but not after a null record,
        // which told the plugin no size. For 1920 by 1080 the viewport is kept in full while the
        // target becomes 256 by 256.
        if (slot && !nullRecord) {
            // The host follows its own new size, as a host resizing its output does.
            slot->viewport = viewport;
            slot->target.create(session_.gl(), hostSide(viewport.width), hostSide(viewport.height));
        }
        return answer;
    }
    case FF_SET_PARAMETER: {
        const std::string text = makeText(call.text);
        FFSetParameter set{};
        set.ParameterNumber = call.number;
        // Text parameters get a pointer, which may be null; the others get the raw bits
        // unconverted, so a float pattern such as NaN arrives exactly as described.
        if (kinds_.isText(call.number))
            set.NewParameterValue = ffPointer(call.text.null ? nullptr : text.c_str());
        else
            set.NewParameterValue = ffUInt(call.valueBits);
        return plugin.call(call.code, record(&set), instance);
    }
    case FF_SET_TIME: {
        double seconds;
        // Copying the bits keeps the exact pattern, infinities and NaN included, without an
        // invalid pointer cast.
        std::memcpy(&seconds, &call.secondsBits, sizeof seconds);
        return plugin.call(call.code, record(&seconds), instance);
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        FFGetParameterElement query{call.number, call.element};
        return plugin.call(call.code, record(&query), instance);
    }
    case FF_SET_PARAMETER_ELEMENT_VALUE: {
        FFSetParameterElementValue set{call.number, call.element, ffUInt(call.valueBits)};
        return plugin.call(call.code, record(&set), instance);
    }
    case FF_SET_BEAT_INFO: {
        FFSetBeatInfo beat{};
        std::memcpy(&beat.bpm, &call.bpmBits, sizeof beat.bpm);
        std::memcpy(&beat.barPhase, &call.phaseBits, sizeof beat.barPhase);
        return plugin.call(call.code, record(&beat), instance);
    }
    case FF_SET_HOST_INFO: {
        const std::string name = makeText(call.text), version = makeText(call.text2);
        FFSetHostInfo info{call.text.null ? nullptr : name.c_str(), call.text2.null ? nullptr : version.c_str()};
        return plugin.call(call.code, record(&info), instance);
    }
    case FF_GET_RANGE: {
        FFGetRange range{call.number, -1.0f, -1.0f};
        return plugin.call(call.code, record(&range), instance);
    }
    case FF_GET_THUMBNAIL: {
        // The pointer field stays null whatever numbers stand beside it, so a plugin has to check
        // it before writing.
        FFGetThumbnail thumbnail{call.maxToWrite, call.number2, nullptr};
        return plugin.call(call.code, record(&thumbnail), instance);
    }
    case FF_GET_FILE_PARAMETER_EXTENSION: {
        FFGetFileParameterExtension query{call.number, call.element};
        return plugin.call(call.code, record(&query), instance);
    }
    case FF_GET_PARAMETER_EVENTS: {
        // Here too a count taken from the call goes with a null pointer.
        FFParameterEvents events{call.maxToWrite, nullptr};
        return plugin.call(call.code, record(&events), instance);
    }
    case FF_GET_ELEMENT_SEPARATOR: {
        FFGetElementSeparator query{call.number, call.element};
        return plugin.call(call.code, record(&query), instance);
    }
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME: {
        // Hosts zero the buffer; its size is what they announce (huge announcements get a large
        // buffer, which still holds anything a parameter's group can be).
        std::vector<char> buffer(std::max<uint32_t>(1, std::min(call.maxToWrite, kMaxHostBuffer)), '\0');
        // The announced size is passed on as it stands, apart from the real buffer: 0 is announced
        // over one real byte, so the pointer is still valid, and 0xFFFFFFFF over 1 MiB.
        FFGetParameterText query{call.number, {buffer.data(), call.maxToWrite}};
        return plugin.call(call.code, record(&query), instance);
    }
    default:  // a number or nothing
        return plugin.call(call.code, ffUInt(call.number), instance);
    }
}

// Uses the requested slot when it is free and otherwise the first free one, so a call asking for
// an occupied slot 1 may land in slot 0. When none is free it answers FF_FAIL without calling the
// plugin.
FFMixed CallRunner::instantiate(const PlugCall& call) {
    uint8_t index = call.slot < kInstanceSlots && slots_[call.slot].instance == nullptr ? call.slot : kNoInstance;
    for (uint8_t i = 0; i < kInstanceSlots && index == kNoInstance; ++i)
        if (slots_[i].instance == nullptr) index = i;
    if (index == kNoInstance) return ffUInt(FF_FAIL);  // a host with enough instances already

    Slot& slot = slots_[index];
    const FFGLViewport viewport = call.viewport;
    const bool nullRecord = call.nullRecord;
    // The target has to exist before the call, because checked() binds its framebuffer around it.
    slot.target.create(session_.gl(), hostSide(viewport.width), hostSide(viewport.height));
    const FFMixed answer = checked(describeCall(call), slot.target.fbo(), nullRecord ? FFGLViewport{} : viewport, [&] {
        return session_.plugin().call(FF_INSTANTIATE_GL, ffPointer(nullRecord ? nullptr : &viewport), nullptr);
    });
    // Without an instance pointer the slot stays free. The slot's framebuffer is still the one to
    // be bound, so 0 is bound before the target is released.
    if (!isPointerAnswer(answer)) {
        session_.gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
        slot.target.release();
        return answer;
    }
    slot.instance = answer.PointerValue;
    // Kept even when the plugin was given a null record; later frames of this slot are drawn with
    // this viewport.
    slot.viewport = viewport;
    ++instancesCreated_;
    return answer;
}

// Renders one frame, with the slot's own viewport even when the target belongs to another
// instance. The caller has made sure that the slot is live and the record is wanted.
FFMixed CallRunner::processFrame(const PlugCall& call, void* instance) {
    Slot& own = slots_[call.slot];
    GLuint framebuffer = own.target.fbo();
    if (call.frame.target == HostTarget::Sibling) {
        // Looks for the next live slot, wrapping round past the last one; starting at 2 of four
        // slots it would try 3, 0 and 1. With no other instance alive the frame goes to the slot's
        // own target.
        for (int step = 1; step < kInstanceSlots; ++step) {
            const Slot& other = slots_[(call.slot + step) % kInstanceSlots];
            if (other.instance != nullptr) {
                framebuffer = other.target.fbo();
                break;
            }
        }
    }

    FFGLTexture records[kMaxInputsPerFrame] = {};
    FFGLTexture* pointers[kMaxInputsPerFrame] = {};
    for (uint32_t i = 0; i < call.frame.inputCount && i < kMaxInputsPerFrame; ++i) {
        const InputRecipe& input = call.frame.inputs[i];
        switch (input.kind) {
        // Moves on to the next input, leaving this entry of the pointer array null.
        case InputKind::Null: continue;
        case InputKind::Picture8: records[i] = picture8_.record(); break;
        case InputKind::PictureF: records[i] = pictureF_.record(); break;
        // Believable sizes with texture handle 0.
        case InputKind::NoTexture: records[i] = FFGLTexture{64, 36, 64, 36, 0}; break;
        // A real texture handle with sizes from the recipe, which need not match the picture's 128
        // by 64 allocation.
        case InputKind::OddSizes:
            records[i] =
                FFGLTexture{input.width, input.height, input.hardwareWidth, input.hardwareHeight, picture8_.handle()};
            break;
        }
        pointers[i] = &records[i];
    }
    FFGLFrame frame{};
    frame.numInputTextures = call.frame.inputCount;
    frame.inputTextures = call.frame.nullArray ? nullptr : pointers;
    // The frame names the same framebuffer that checked() binds, so the plugin's record and the GL
    // state agree.
    frame.HostFBO = framebuffer;

    const FFMixed answer = checked(describeCall(call), framebuffer, own.viewport, [&] {
        return session_.plugin().call(FF_PROCESS_OPENGL, ffPointer(&frame), instance);
    });
    if (answer.UIntValue == FF_SUCCESS) ++framesRendered_;
    return answer;
}

// Expects a live slot, which both callers check. The slot is emptied whatever the plugin answers,
// so this instance pointer is not handed out again; the target goes only after the call, which
// still needs its framebuffer bound.
FFMixed CallRunner::deinstantiate(uint8_t index, const std::string& what) {
    Slot& slot = slots_[index];
    void* instance = slot.instance;
    const FFMixed answer = checked(what, slot.target.fbo(), slot.viewport,
                                   [&] { return session_.plugin().call(FF_DEINSTANTIATE_GL, ffUInt(0), instance); });
    session_.gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    slot.target.release();
    slot.instance = nullptr;
    return answer;
}

// Follows the pointers in an answer, so that a dangling pointer or a text without its end is
// likely to show up at the call that returned it.
void CallRunner::readAnswer(const PlugCall& call, FFMixed answer) {
    volatile size_t sink = 0;  // every byte of the answer is read; the sum keeps the reads alive
    switch (call.code) {
    case FF_GET_INFO:
        if (isPointerAnswer(answer)) {
            FFPluginInfo info;
            std::memcpy(&info, answer.PointerValue, sizeof info);
            sink = sink + info.PluginType;
        }
        break;
    case FF_GET_EXTENDED_INFO:
        if (isPointerAnswer(answer)) {
            FFPluginExtendedInfo info;
            std::memcpy(&info, answer.PointerValue, sizeof info);
            // Description and About may each be null and are then skipped.
            if (info.Description) sink = sink + std::strlen(info.Description);
            if (info.About) sink = sink + std::strlen(info.About);
        }
        break;
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION: sink = sink + readText(answer); break;
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER:
        // A number parameter answers with a value, not an address, so only text and file
        // parameters are followed.
        if (kinds_.isText(call.number)) sink = sink + readText(answer);
        break;
    default: break;
    }
    (void)sink;
}

// Ends the sequence in host order: instances first, then the plugin itself. The log callback is
// installed again in between, since a RemoveLog call may have taken it away and messages from
// deinitialise would be lost.
void CallRunner::finish() {
    for (uint8_t i = 0; i < kInstanceSlots; ++i)
        if (slots_[i].instance != nullptr) deinstantiate(i, "finish: 19 deinstantiate, slot " + std::to_string(i));
    session_.plugin().setLogCallback(LogSink::callback());
    session_.plugin().deinitialise();
}

// Empty when there are no violations and no leftover objects; otherwise one line for each finding.
std::string SequenceOutcome::describe() const {
    std::string text;
    for (const std::string& line : violations) text += line + "\n";
    if (leftover.total() != 0)
        text += "GL objects left after every instance was destroyed: " + leftover.describe() + "\n";
    return text;
}

// The before census is the baseline for the leftovers, so objects already present in it are not
// held against this sequence.
SequenceOutcome runSequence(HostSession& session, const ParameterKinds& kinds, const GlObjectScanner& scanner,
                            const GlObjectCensus& before, const std::vector<PlugCall>& calls) {
    SequenceOutcome outcome;
    {
        CallRunner runner(session, kinds);
        runner.runAll(calls);
        // Must come before the results are copied, as the remaining instances are destroyed under
        // checked() and may add violations.
        runner.finish();
        outcome.violations = runner.violations();
        outcome.instancesCreated = runner.instancesCreated();
        outcome.framesRendered = runner.framesRendered();
    }  // the runner's pictures are gone before the census
    outcome.leftover = newObjects(before, scanner.take());
    return outcome;
}

}  // namespace host::drivers

// bad-input.*: what a careless or broken host sends: null records, a null instance, unknown
// function codes, non-finite and absurd parameter values, a 1 MiB text. The plugin must survive
// every one of them; a crash ends the check process and the validator names the call.
#include "check_unit.h"
#include "unit_support.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace validate {
namespace {

bool answeredFailure(FFMixed answer) {
    return answer.PointerValue == nullptr || answer.PointerValue == ffUInt(FF_FAIL).PointerValue;
}

// Every instance code with a valid record (so only the null instance is wrong).
struct InstanceCall {
    uint32_t code;
    const char* name;
};

// Walked in full by runNullInstance. An entry whose code takes a record also needs a case in the
// switch there; without one it is sent the number 0, and the record would be wrong as well as the
// instance.
const InstanceCall kInstanceCalls[] = {
    {FF_GET_PARAMETER_DISPLAY, "display (7)"},
    {FF_SET_PARAMETER, "set parameter (8)"},
    {FF_GET_PARAMETER, "get parameter (9)"},
    {FF_GET_INPUT_STATUS, "input status (16)"},
    {FF_PROCESS_OPENGL, "process OpenGL (17)"},
    {FF_DEINSTANTIATE_GL, "deinstantiate (19)"},
    {FF_SET_TIME, "set time (20)"},
    {FF_CONNECT, "connect (21)"},
    {FF_DISCONNECT, "disconnect (22)"},
    {FF_RESIZE, "resize (23)"},
    {FF_SET_PARAMETER_ELEMENT_VALUE, "set element value (37)"},
    {FF_SET_BEAT_INFO, "set beat info (38)"},
    {FF_SET_HOST_INFO, "set host info (39)"},
    {FF_SET_SAMPLE_RATE, "set sample rate (40)"},
    {FF_GET_PARAMETER_EVENTS, "parameter events (46)"},
    {FF_ENABLE_PLUGIN_CAP, "enable capability (49)"},
};

}  // namespace

// Goes from calls that need no instance, through making one from a null viewport, to calls on a
// good instance and damaged frame records. Most answers are ignored: coming back from the call is
// what is tested, and only an instance made from a null viewport is noted as a warning.
void runNullRecords(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    host::HostSession& session = *context.session;
    const FFMixed null = ffPointer(nullptr);
    std::vector<std::string> warnings;

    // Queries without an instance that take a record.
    const InstanceCall prototypeCalls[] = {
        {FF_GET_PARAMETER_ELEMENT_NAME, "element name (35)"},
        {FF_GET_PARAMETER_ELEMENT_VALUE, "element value (36)"},
        {FF_GET_RANGE, "range (41)"},
        {FF_GET_THUMBNAIL, "thumbnail (42)"},
        {FF_GET_FILE_PARAMETER_EXTENSION, "file extension (44)"},
        {FF_GET_ELEMENT_SEPARATOR, "separator (48)"},
        {FF_GET_PARAMETER_GROUP, "group (50)"},
        {FF_GET_PARAMETER_DISPLAY_NAME, "display name (51)"},
    };
    for (const InstanceCall& call : prototypeCalls) {
        // The probe is told before the call is made, because after a crash nothing here could run
        // to name it. A new call needs its own line in front of it.
        context.probe.call(std::string(call.name) + " with a null record");
        plugin.call(call.code, null);
    }

    // Instantiate with a null viewport: a plugin that says yes gets its instance destroyed again.
    context.probe.call("instantiate (18) with a null viewport record");
    // Made through the module directly, since session.instantiate takes a width and a height and
    // has no way to send a null record.
    const FFMixed made = plugin.call(FF_INSTANTIATE_GL, null);
    if (host::isPointerAnswer(made)) {
        warnings.push_back("instantiate (18) with a null viewport answered an instance");
        context.probe.call("deinstantiate (19) of the instance made from a null viewport");
        // Destroyed through the module as well, because the session did not create this instance.
        plugin.deinstantiate(made.PointerValue);
    }

    context.probe.call("instantiate (18) at 64x36");
    void* instance = session.instantiate(64, 36);
    if (instance == nullptr) {
        // Fail takes the place of a warning gathered above, since the larger part of the check
        // could not run.
        context.probe.result("bad-input.null-records", Verdict::Fail,
                             "instantiate (18) at 64x36 failed, so the instance calls were not made");
        return;
    }
    // Leaves out process OpenGL, which is sent through processFrameRecord below, and codes such as
    // set sample rate that take a plain number and so have no record to be null.
    const InstanceCall instanceCalls[] = {
        {FF_SET_PARAMETER, "set parameter (8)"},
        {FF_SET_TIME, "set time (20)"},
        {FF_RESIZE, "resize (23)"},
        {FF_SET_PARAMETER_ELEMENT_VALUE, "set element value (37)"},
        {FF_SET_BEAT_INFO, "set beat info (38)"},
        {FF_SET_HOST_INFO, "set host info (39)"},
        {FF_GET_PARAMETER_EVENTS, "parameter events (46)"},
    };
    for (const InstanceCall& call : instanceCalls) {
        context.probe.call(std::string(call.name) + " with a null record");
        plugin.call(call.code, null, instance);
    }
    context.probe.call("process OpenGL (17) with a null frame record");
    session.processFrameRecord(instance, nullptr);

    // Frame records with holes in them.
    const GLuint fbo = session.output(instance).fbo();
    // One record is reused for three calls, each getting one level deeper: first the array is
    // null, then its single entry, then the texture behind the entry is empty. The framebuffer is
    // the instance's real one, so only the input side is wrong.
    FFGLFrame frame{1, nullptr, fbo};
    context.probe.call("process OpenGL (17) with one input and a null texture array");
    session.processFrameRecord(instance, &frame);
    FFGLTexture* nullEntry[1] = {nullptr};
    frame.inputTextures = nullEntry;
    context.probe.call("process OpenGL (17) with a null texture record in the array");
    session.processFrameRecord(instance, &frame);
    // The pointer is good but each field is 0, so a plugin that divides by the texture's width or
    // height meets a zero here.
    FFGLTexture empty{0, 0, 0, 0, 0};
    FFGLTexture* emptyEntry[1] = {&empty};
    frame.inputTextures = emptyEntry;
    context.probe.call("process OpenGL (17) with a 0x0 input texture of handle 0");
    session.processFrameRecord(instance, &frame);

    context.probe.call("deinstantiate (19)");
    session.deinstantiate(instance);
    // At most one warning can be in the list, the one about the null viewport, so front() loses
    // nothing.
    if (warnings.empty())
        context.probe.result("bad-input.null-records", Verdict::Pass,
                             "null records for every code that takes one, and frame records with a null texture "
                             "array, a null entry and an empty texture: no crash");
    else
        context.probe.result("bad-input.null-records", Verdict::Warn, warnings.front());
}

// Sends the 16 codes of kInstanceCalls with a null instance. The records are locals that outlive
// the loop, because the input carries just their address.
void runNullInstance(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    std::vector<std::string> answered;
    // Records that are all valid, so only the instance is missing.
    const FFSetParameter set{0, ffFloat(0.5f)};
    const double seconds = 1.0;
    const FFGLViewport viewport{0, 0, 64, 36};
    // No inputs and a null array agree with each other, so this record is consistent; the empty
    // event list below follows the same pattern.
    const FFGLFrame frame{0, nullptr, 0};
    const FFSetParameterElementValue setElement{0, 0, ffFloat(0.5f)};
    const FFSetBeatInfo beat{120.0f, 0.25f};
    const FFSetHostInfo hostInfo{"glintary validate", "1"};
    FFParameterEvents events{0, nullptr};
    for (const InstanceCall& call : kInstanceCalls) {
        // Codes without a case keep this number. For display (7) and get (9) it is the index of
        // the first parameter.
        FFMixed input = ffUInt(0);
        switch (call.code) {
        case FF_SET_PARAMETER: input = ffPointer(&set); break;
        case FF_SET_TIME: input = ffPointer(&seconds); break;
        case FF_PROCESS_OPENGL: input = ffPointer(&frame); break;
        case FF_RESIZE: input = ffPointer(&viewport); break;
        case FF_SET_PARAMETER_ELEMENT_VALUE: input = ffPointer(&setElement); break;
        case FF_SET_BEAT_INFO: input = ffPointer(&beat); break;
        case FF_SET_HOST_INFO: input = ffPointer(&hostInfo); break;
        case FF_SET_SAMPLE_RATE: input = ffUInt(48000); break;
        case FF_GET_PARAMETER_EVENTS: input = ffPointer(&events); break;
        case FF_ENABLE_PLUGIN_CAP: input = ffUInt(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION); break;
        default: break;
        }
        context.probe.call(std::string(call.name) + " with a null instance");
        const FFMixed answer = plugin.call(call.code, input, nullptr);
        // Display (7) and get (9) answer texts or values; the others must say they failed.
        if (call.code != FF_GET_PARAMETER_DISPLAY && call.code != FF_GET_PARAMETER && !answeredFailure(answer))
            answered.push_back(call.name);
    }
    if (answered.empty()) {
        context.probe.result("bad-input.null-instance", Verdict::Pass,
                             std::to_string(std::size(kInstanceCalls)) +
                                 " instance codes with a null instance: no crash, "
                                 "each answers FF_FAIL");
        return;
    }
    std::string list = answered.front();
    for (size_t i = 1; i < answered.size(); ++i) list += ", " + answered[i];
    context.probe.result("bad-input.null-instance", Verdict::Warn,
                         "no crash, but a null instance was answered as a success by: " + list);
}

// Sends 22 codes, once without an instance and once with one, which makes 44 calls when the
// instance exists.
void runUnknownCodes(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    // None of these may be a code the other checks use. The list ends at the edges of the number
    // range: 0x7FFFFFFF is the largest signed 32-bit value and 0xFFFFFFFF the largest unsigned
    // one, which exercise a plugin that treats the code as signed or as a table index.
    const uint32_t codes[] = {1,  3,  11, 12, 14,  24,  25,   26,     27,         28,         29,
                              30, 52, 53, 64, 100, 255, 1000, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
    context.probe.call("instantiate (18) at 64x36");
    void* instance = context.session->instantiate(64, 36);
    std::vector<std::string> answered;
    std::vector<void*> targets = {nullptr};
    if (instance != nullptr) targets.push_back(instance);
    for (void* target : targets) {
        for (uint32_t code : codes) {
            // The same text names the call for the probe and goes into the report, so a code can
            // be listed twice, once with the suffix.
            const std::string what = "code " + std::to_string(code) + (target ? " with an instance" : "");
            context.probe.call(what);
            if (!answeredFailure(plugin.call(code, ffUInt(0), target))) answered.push_back(what);
        }
    }
    // The null target in the list was never created, so only a real instance is handed back.
    if (instance != nullptr) {
        context.probe.call("deinstantiate (19)");
        context.session->deinstantiate(instance);
    }
    if (answered.empty())
        context.probe.result("bad-input.unknown-codes", Verdict::Pass,
                             "retired and unknown codes answer FF_FAIL, with and without an instance");
    else
        context.probe.result("bad-input.unknown-codes", Verdict::Warn,
                             "not answered with FF_FAIL: " + listed(answered));
}

// Sets each float parameter to each of nine values on one long-lived instance and draws a frame
// after every change, so three parameters make 27 frames. It counts calls that failed and frames
// with non-finite pixels separately, and remembers the first of each for the report.
void runHostileValues(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    host::HostSession& session = *context.session;
    const std::vector<host::drivers::ParameterRange> parameters = host::drivers::floatParameters(session);
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e30f,
                            -1e30f,
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            -0.0f};
    // Released by hand on both ways out: here below when no instance could be made, and at the end
    // after the instance is gone.
    host::InputTexture picture = makePicture(session.gl(), 0, 96, 54, 128, 64);
    FrameInputs inputs(context.facts, picture);
    context.probe.call("instantiate (18) at 64x36 with a float framebuffer");
    // A float framebuffer keeps NaN and infinity in the pixels, where the scan below can find
    // them. An 8-bit one cannot hold them, so the poisoned count would stay at 0.
    void* instance = session.instantiate(64, 36, GL_RGBA32F);
    if (instance == nullptr) {
        picture.release();
        context.probe.result("bad-input.hostile-values", Verdict::Fail, "instantiate (18) at 64x36 failed");
        return;
    }
    int frames = 0, failed = 0, poisoned = 0;
    std::string firstFailed, firstPoisoned;
    for (const host::drivers::ParameterRange& parameter : parameters) {
        const std::string label = "'" + parameter.name + "' (" + std::to_string(parameter.index) + ")";
        for (float value : values) {
            const std::string what = "set " + label + " to " + floatText(value);
            context.probe.call(what + ", then a frame");
            const FFResult set = plugin.setParameterFloat(instance, parameter.index, value);
            // The frame is drawn even if setting the value failed, so the plugin is also tried in
            // whatever state the refusal left.
            const FFResult drawn = inputs.render(session, instance);
            ++frames;
            context.probe.call(what + ", then get parameter (9) and display (7)");
            plugin.getParameter(instance, parameter.index);
            const char* display = plugin.parameterDisplay(instance, parameter.index);
            // The length is thrown away; the point is to read the text, so that a bad pointer
            // crashes while the probe still names this parameter and value. The limit of 4096
            // stops a text without an end from being followed forever.
            if (host::isPointerAnswer(ffPointer(display))) (void)strnlen(display, 4096);
            if (set != FF_SUCCESS || drawn != FF_SUCCESS) {
                // Counts one failure per value even when both calls failed, and the frame's
                // failure is the one named. The increment inside the test keeps just the first
                // text.
                if (failed++ == 0)
                    firstFailed = what + (drawn != FF_SUCCESS ? ": the frame answered FF_FAIL"
                                                              : ": set parameter answered FF_FAIL");
            }
            const std::vector<float> pixels = session.output(instance).readRgbaF();
            for (float channel : pixels)
                if (!std::isfinite(channel)) {
                    if (poisoned++ == 0) firstPoisoned = what;
                    // Leaving at the first bad channel makes poisoned a count of frames, not of
                    // channels.
                    break;
                }
        }
        // Puts the default back before the next parameter, so that a later bad frame is not caused
        // by a value left in this one.
        const FFMixed def = plugin.parameterDefault(parameter.index);
        plugin.setParameterFloat(instance, parameter.index, ffToFloat(def));
    }
    context.probe.call("deinstantiate (19)");
    session.deinstantiate(instance);
    picture.release();
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state

    const std::string ran = std::to_string(parameters.size()) + " parameters x " + std::to_string(std::size(values)) +
                            " values (NaN, infinities, +-1e30, float limits, denormal, -0), a frame after each";
    // Failed calls outrank non-finite pixels: when both occurred, only the failures are reported.
    // Both are warnings, as the plugin survived.
    if (failed > 0)
        context.probe.result("bad-input.hostile-values", Verdict::Warn,
                             "no crash, but " + std::to_string(failed) + " of " + std::to_string(frames) +
                                 " calls failed, first: " + firstFailed);
    else if (poisoned > 0)
        context.probe.result("bad-input.hostile-values", Verdict::Warn,
                             "no crash, but " + std::to_string(poisoned) +
                                 " frames had NaN or infinite pixels, first after: " + firstPoisoned);
    else if (parameters.empty())
        context.probe.result("bad-input.hostile-values", Verdict::Pass, "no float parameters");
    else
        context.probe.result("bad-input.hostile-values", Verdict::Pass, ran + ": no crash, every frame finite");
}

// Collects the text and file parameters first, so a plugin without one passes before an instance
// is made. Then it writes three samples into each and reads them back through get and display.
void runLongText(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    std::vector<uint32_t> texts;
    // The fixed limit of 4096 bounds the loop however large a count the plugin reported.
    for (uint32_t i = 0; i < context.facts.parameters && i < 4096; ++i) {
        const uint32_t type = plugin.parameterType(i);
        if (type == FF_TYPE_TEXT || type == FF_TYPE_FILE) texts.push_back(i);
    }
    if (texts.empty()) {
        context.probe.result("bad-input.long-text", Verdict::Pass, "no text parameters");
        return;
    }
    context.probe.call("instantiate (18) at 64x36");
    void* instance = context.session->instantiate(64, 36);
    if (instance == nullptr) {
        context.probe.result("bad-input.long-text", Verdict::Fail, "instantiate (18) at 64x36 failed");
        return;
    }
    // 1 MiB of text with multi-byte characters, a broken UTF-8 sequence and the empty text.
    std::string long1MiB;
    while (long1MiB.size() < (1u << 20) - 8) long1MiB += "glint \xC3\xA9\xE2\x9C\xA8 ";
    // The pattern is 12 bytes long, so the loop stops at 1048572 bytes and this adds four zero
    // bytes. Passed as a C string, the text ends before them.
    long1MiB.resize(1u << 20);
    // The explicit 12 is the exact number of bytes in the literal, none of them zero, so c_str()
    // passes the whole sample. The order must match sampleNames, which shares the index s.
    const std::string samples[] = {long1MiB, "", std::string("\xFF\xFE\xC3 broken \x80", 12)};
    const char* const sampleNames[] = {"a 1 MiB text", "an empty text", "a text of broken UTF-8"};
    std::vector<std::string> problems;
    for (uint32_t index : texts) {
        const std::string label = parameterLabel(plugin, index);
        for (size_t s = 0; s < std::size(samples); ++s) {
            const std::string what = std::string(sampleNames[s]) + " into " + label;
            context.probe.call("set parameter (8): " + what);
            plugin.setParameterText(instance, index, samples[s].c_str());
            context.probe.call("get parameter (9) and display (7) after " + what);
            const FFMixed value = plugin.getParameter(instance, index);
            // strnlen is allowed one byte more than 2 MiB, so a result of 2097153 means no end was
            // found, while a text of exactly 2097152 bytes still passes. The bound also keeps the
            // scan from running on without limit.
            if (host::isPointerAnswer(value) &&
                strnlen(static_cast<const char*>(value.PointerValue), (2u << 20) + 1) > (2u << 20))
                problems.push_back("get parameter (9) after " + what +
                                   " answered a text that does not end within 2 MiB");
            const char* display = plugin.parameterDisplay(instance, index);
            // Display gets the same limit as get, because a plugin may build this text separately.
            if (host::isPointerAnswer(ffPointer(display)) && strnlen(display, (2u << 20) + 1) > (2u << 20))
                problems.push_back("display (7) after " + what + " answered a text that does not end within 2 MiB");
        }
    }
    context.probe.call("deinstantiate (19)");
    context.session->deinstantiate(instance);
    // An unterminated text is a Fail where the other checks mostly warn. Only the first problem is
    // reported, though all samples have been tried.
    if (problems.empty())
        context.probe.result("bad-input.long-text", Verdict::Pass,
                             countOf(texts.size(), "text parameter", "text parameters") +
                                 " took a 1 MiB text, an empty one and broken "
                                 "UTF-8, and answered them back");
    else
        context.probe.result("bad-input.long-text", Verdict::Fail, problems.front());
}

}  // namespace validate

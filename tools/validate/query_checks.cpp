// queries.visibility, queries.display-names, queries.separators, queries.file-extensions,
// queries.thumbnail and queries.parameter-events: the newer parameter queries, asked as a host asks
// them, and whether their answers agree with each other and stay inside the buffers they are given.
#include "check_unit.h"
#include "unit_support.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace validate {
namespace {

// Puts a module's parameter queries to the test with valid indices, an index just past the end,
// null records and buffers that are deliberately small or followed by guard bytes. runQueries
// takes the parameter count from the context's facts and passes it to one function per check,
// while runParameterEvents renders frames and polls for events between them. Each query under test
// is announced with probe.call before it is made, so that a crash can be blamed on it. Broken
// rules gather in a Findings list, which becomes one result per check when the check ends.
constexpr uint32_t kMostParameters = 4096;
// Bounds the pixel buffer allocated from sizes the module answers: at 4096x4096 it holds
// 16,777,216 words, or 64 MiB, plus the guard words.
constexpr uint32_t kMostThumbnailSide = 4096;
// Event bits outside this mask lead to a warning rather than a failure, so a flag added here stops
// being reported as unknown.
constexpr uint64_t kKnownEventFlags =
    FF_EVENT_FLAG_VISIBILITY | FF_EVENT_FLAG_DISPLAY_NAME | FF_EVENT_FLAG_VALUE | FF_EVENT_FLAG_ELEMENTS;
// Memory the module must not touch is filled with this byte and compared afterwards. kGuardWord in
// checkThumbnail repeats it four times, so that check can compare single bytes whatever the byte
// order; change the two together.
constexpr unsigned char kGuard = 0x5A;

// Collects findings and reports them as one check's result.
struct Findings {
    std::vector<std::string> list;
    void add(std::string text) { list.push_back(std::move(text)); }
    // passText is used only when the list is empty, so callers may build it without regard to
    // findings already made, or pass "" when a finding is certain.
    void report(Probe& probe, const std::string& check, const std::string& passText) const {
        if (list.empty())
            probe.result(check, Verdict::Pass, passText);
        else
            probe.result(check, Verdict::Fail, listed(list));
    }
};

// FF_FAIL is the largest 32-bit value, so without the special case a report would show 4294967295.
std::string answerText(uint32_t answer) {
    if (answer == FF_FAIL) return "FF_FAIL";
    return std::to_string(answer);
}

// Tells three kinds of answer apart: FF_TRUE or FF_FALSE is good, FF_FAIL is counted but accepted,
// and anything else is a finding. The count of FF_FAIL answers only shapes the wording of a pass.
void checkVisibility(UnitContext& context, uint32_t count) {
    host::PluginModule& plugin = context.plugin();
    Findings findings;
    uint32_t unanswered = 0;  // FF_FAIL: the module does not answer code 45, and a host shows the parameter
    for (uint32_t i = 0; i < count; ++i) {
        context.probe.call("visibility (45) of parameter " + std::to_string(i));
        const uint32_t visible = plugin.parameterVisibility(i);
        if (visible == FF_FAIL)
            ++unanswered;
        else if (visible != FF_TRUE && visible != FF_FALSE)
            findings.add("visibility (45) of " + parameterLabel(plugin, i) + " answered " + answerText(visible) +
                         ", not FF_TRUE or FF_FALSE");
    }
    // Valid indices run from 0 to count - 1, so count itself is the first one the module does not
    // have, and FF_FAIL is the one answer accepted for it.
    context.probe.call("visibility (45) of unknown index " + std::to_string(count));
    const uint32_t beyond = plugin.parameterVisibility(count);
    if (beyond != FF_FAIL)
        findings.add("visibility (45) of unknown index " + std::to_string(count) + " answered " + answerText(beyond));
    std::string passText = countOf(count, "parameter answers", "parameters answer") + " FF_TRUE or FF_FALSE";
    // The count > 0 test keeps a module without parameters from being described as answering
    // FF_FAIL for all of them. With 10 parameters of which 3 answer FF_FAIL, the branch below
    // reports 7 that answer and 3 that a host shows.
    if (unanswered == count && count > 0)
        passText =
            "visibility (45) answers FF_FAIL for every parameter, as modules written before it do: a host "
            "shows every parameter";
    else if (unanswered > 0)
        passText = countOf(count - unanswered, "parameter answers", "parameters answer") + " FF_TRUE or FF_FALSE; " +
                   std::to_string(unanswered) + " answer FF_FAIL, and a host shows them";
    findings.report(context.probe, "queries.visibility", passText);
}

// Code 51 into a buffer of kShort bytes followed by guard bytes, then with a null record. Asked of an
// instance, as hosts ask it: many modules answer display names only there, since they can change per
// instance. Without an instance the module itself is asked.
void checkDisplayNames(UnitContext& context, uint32_t count) {
    constexpr uint32_t kShort = 4;
    host::PluginModule& plugin = context.plugin();
    Findings findings;
    int named = 0;
    context.probe.call("instantiate (18) at 64x36, for display names");
    void* instance = context.session->instantiate(64, 36);
    const std::string of = instance != nullptr ? " of an instance" : " of the module (no instance could be made)";
    for (uint32_t i = 0; i < count; ++i) {
        char buffer[kShort + 60];
        // The whole buffer is filled, the 4 usable bytes included, and refilled for each
        // parameter, so an overrun is put down to the parameter that caused it.
        std::memset(buffer, kGuard, sizeof buffer);
        context.probe.call("display name (51) of parameter " + std::to_string(i) + " into 4 bytes");
        const uint32_t answer = plugin.parameterDisplayName(i, buffer, kShort, instance);
        const std::string label = parameterLabel(plugin, i);
        // FF_FAIL means that the parameter has no display name and is no fault; only FF_SUCCESS
        // adds to the number named.
        if (answer != FF_SUCCESS && answer != FF_FAIL)
            findings.add("display name (51) of " + label + " answered " + answerText(answer));
        named += answer == FF_SUCCESS;
        // Bytes 4 to 63 lie beyond the size the module was told. A name written in full despite
        // that size changes byte 4 first, and one finding per parameter is enough, hence the
        // break.
        for (size_t b = kShort; b < sizeof buffer; ++b)
            if (static_cast<unsigned char>(buffer[b]) != kGuard) {
                findings.add("display name (51) of " + label + " wrote byte " + std::to_string(b) +
                             " past the 4 bytes it was allowed");
                break;
            }
    }
    context.probe.call("display name (51) with a null record");
    // Goes through the generic call because parameterDisplayName takes a buffer and its size,
    // which leaves no way to hand over a null record.
    const uint32_t nullAnswer = plugin.call(FF_GET_PARAMETER_DISPLAY_NAME, ffPointer(nullptr), instance).UIntValue;
    if (nullAnswer != FF_FAIL) findings.add("display name (51) with a null record answered " + answerText(nullAnswer));
    if (instance != nullptr) {
        context.probe.call("deinstantiate (19) after display names");
        context.session->deinstantiate(instance);
        context.session->clearViolations();  // the context contract is judged by lifecycle.gl-state
    }
    findings.report(
        context.probe, "queries.display-names",
        (named == 0 ? "no display names" + of
                    : countOf(named, "display name", "display names") + of + ", each within a 4-byte buffer") +
            "; a null record fails");
}

void checkSeparators(UnitContext& context, uint32_t count) {
    host::PluginModule& plugin = context.plugin();
    Findings findings;
    int separators = 0;
    for (uint32_t i = 0; i < count; ++i) {
        context.probe.call("element count (31) and separators (47, 48) of parameter " + std::to_string(i));
        const uint32_t elements = plugin.numElements(i);
        const uint32_t number = plugin.numElementSeparators(i);
        // Zero and FF_FAIL both mean that the parameter has no separators, which leaves nothing
        // further to ask.
        if (number == 0 || number == FF_FAIL) continue;
        const std::string label = parameterLabel(plugin, i);
        // FF_FAIL has to become 0 here: taken as a number it would exceed any separator count, and
        // the comparison below could never find one too large.
        const uint32_t limit = elements == FF_FAIL ? 0 : elements;
        if (number > limit) {
            findings.add(label + ": separator count (47) answered " + std::to_string(number) + ", more than its " +
                         std::to_string(limit) + " elements (31)");
            // Skipping the parameter also keeps the loop below bounded by its element count,
            // however large a separator count was answered.
            continue;
        }
        separators += static_cast<int>(number);
        for (uint32_t s = 0; s < number; ++s) {
            const uint32_t at = plugin.elementSeparator(i, s).UIntValue;
            // A position equal to the limit is accepted: with 5 elements, 0 to 5 pass and 6 is a
            // finding. FF_FAIL for a separator within the count is larger than any limit and so is
            // caught here too.
            if (at > limit)
                findings.add(label + ": separator " + std::to_string(s) + " (48) answered element " + answerText(at) +
                             ", outside 0.." + std::to_string(limit));
        }
        // Separators are numbered from 0, so the count is the first index without one, and it must
        // answer FF_FAIL.
        const uint32_t beyond = plugin.elementSeparator(i, number).UIntValue;
        if (beyond != FF_FAIL)
            findings.add(label + ": separator " + std::to_string(number) + " (48), beyond the count, answered " +
                         answerText(beyond));
    }
    findings.report(context.probe, "queries.separators",
                    separators == 0
                        ? "no separators"
                        : countOf(separators, "separator", "separators") + ", each within its parameter's elements");
}

void checkFileExtensions(UnitContext& context, uint32_t count) {
    host::PluginModule& plugin = context.plugin();
    Findings findings;
    int files = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (plugin.parameterType(i) != FF_TYPE_FILE) continue;
        ++files;
        const std::string label = parameterLabel(plugin, i);
        context.probe.call("file extensions (43, 44) of " + label);
        const uint32_t number = plugin.numFileExtensions(i);
        // The parameter limit serves here as a ceiling for extensions as well. FF_FAIL exceeds it,
        // so a file parameter that does not answer code 43 is a finding, and the loop below never
        // runs on such a count.
        if (number > kMostParameters) {
            findings.add(label + ": file extension count (43) answered " + answerText(number));
            continue;
        }
        for (uint32_t e = 0; e < number; ++e) {
            const char* extension = plugin.fileExtension(i, e);
            const std::string at = label + ": file extension " + std::to_string(e) + " (44)";
            // This test has to come before the two that read the first character, since an answer
            // that is no pointer must not be dereferenced.
            if (!host::isPointerAnswer(ffPointer(extension)))
                findings.add(at + " answered no text");
            else if (*extension == '\0')
                findings.add(at + " is empty");
            else if (*extension == '.')
                findings.add(at + " '" + std::string(extension, strnlen(extension, 64)) + "' starts with a dot");
        }
        // With a count of 0 this asks for extension 0, so a module that claims no extensions must
        // not hand one out either.
        const char* beyond = plugin.fileExtension(i, number);
        if (host::isPointerAnswer(ffPointer(beyond)))
            findings.add(label + ": file extension " + std::to_string(number) +
                         " (44), beyond the count, answered a text");
    }
    findings.report(
        context.probe, "queries.file-extensions",
        files == 0 ? "no file parameters"
                   : countOf(files, "file parameter", "file parameters") + ", each extension a text without a dot");
}

// Asked as a host asks: the size with a null buffer, then the pixels into a buffer of that size.
void checkThumbnail(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    Findings findings;
    context.probe.call("thumbnail (42) size, with a null buffer");
    FFGetThumbnail first{0, 0, nullptr};
    const uint32_t answer = plugin.thumbnail(&first);
    const std::string size = sizeText(static_cast<int>(first.width), static_cast<int>(first.height));
    // Having no thumbnail is allowed and passes, provided the size was left at 0x0. Either way the
    // check ends here, since there are no pixels to ask for.
    if (answer == FF_FAIL) {
        if (first.width != 0 || first.height != 0)
            findings.add("thumbnail (42) answered FF_FAIL with a size of " + size + ", not 0x0");
        findings.report(context.probe, "queries.thumbnail", "no thumbnail: FF_FAIL with a size of 0x0");
        return;
    }
    if (answer != FF_SUCCESS) findings.add("thumbnail (42) answered " + answerText(answer));
    // The size must be judged before it is used: the buffer below is allocated from it. The empty
    // pass text at the early return is never shown, because a finding has just been added.
    if (first.width < 1 || first.height < 1 || first.width > kMostThumbnailSide || first.height > kMostThumbnailSide) {
        findings.add("thumbnail (42) answered a size of " + size + ", not within 1..4096");
        findings.report(context.probe, "queries.thumbnail", "");
        return;
    }
    // One 0xRRGGBBAA word a pixel, as the module writes them, followed by guard words.
    const size_t words = size_t(first.width) * first.height, bytes = words * 4;
    constexpr size_t kGuardWords = 16;
    constexpr uint32_t kGuardWord = 0x5A5A5A5Au;
    std::vector<uint32_t> pixels(words + kGuardWords, kGuardWord);
    // Only the pixel area is cleared; the 16 words after it keep the guard pattern. For a 64x36
    // thumbnail that is 2304 zero words, with the guard starting at byte 9216.
    std::fill_n(pixels.begin(), words, 0u);
    FFGetThumbnail second{first.width, first.height, pixels.data()};
    context.probe.call("thumbnail (42) pixels of " + size);
    const uint32_t secondAnswer = plugin.thumbnail(&second);
    if (secondAnswer != FF_SUCCESS) findings.add("thumbnail (42) with a buffer answered " + answerText(secondAnswer));
    // The buffer was made for the first size, so a module that changes its answer on the second
    // call would leave the host with pixels laid out for other dimensions.
    if (second.width != first.width || second.height != first.height)
        findings.add("thumbnail (42) answered " + size + ", then " +
                     sizeText(static_cast<int>(second.width), static_cast<int>(second.height)));
    const unsigned char* written = reinterpret_cast<const unsigned char*>(pixels.data());
    for (size_t b = bytes; b < pixels.size() * 4; ++b)
        if (written[b] != kGuard) {
            findings.add("thumbnail (42) of " + size + " wrote byte " + std::to_string(b) + " past its " +
                         std::to_string(bytes) + " bytes");
            break;
        }
    findings.report(context.probe, "queries.thumbnail", "a thumbnail of " + size + ", written within its buffer");
}

}  // namespace

// Runs the checks in a fixed order, each giving one result under its own name. An implausible
// parameter count fails the four checks that loop over it without making their calls, while the
// thumbnail check does not depend on the count and still runs.
void runQueries(UnitContext& context) {
    const uint32_t count = context.facts.parameters;
    if (count > kMostParameters) {
        const Detail detail = "not checked: number of parameters (4) answered " + std::to_string(count);
        for (const char* check :
             {"queries.visibility", "queries.display-names", "queries.separators", "queries.file-extensions"})
            context.probe.result(check, Verdict::Fail, detail);
        checkThumbnail(context);
        return;
    }
    checkVisibility(context, count);
    checkDisplayNames(context, count);
    checkSeparators(context, count);
    checkFileExtensions(context, count);
    checkThumbnail(context);
}

namespace {

// What one poll of code 46 broke, into a capacity of kCapacity records followed by guard records.
void pollEvents(UnitContext& context, void* instance, uint32_t count, Findings& findings, Findings& unknown) {
    // Two records are few enough that a module with several changed values has to split its events
    // over polls; the 14 guard records behind them show whether it wrote on regardless.
    constexpr uint32_t kCapacity = 2, kGuards = 14;
    constexpr FFParameterEvent kGuardEvent{0x5A5A5A5Au, 0x5A5A5A5A5A5A5A5Aull};
    host::PluginModule& plugin = context.plugin();
    for (int round = 0; round < 8; ++round) {
        std::vector<FFParameterEvent> events(kCapacity + kGuards, kGuardEvent);
        FFParameterEvents record{kCapacity, events.data()};
        context.probe.call("parameter events (46) into 2 records");
        // Any answer but FF_SUCCESS ends the polling without a finding.
        if (plugin.parameterEvents(instance, &record) != FF_SUCCESS) return;
        if (record.numEvents > kCapacity)
            findings.add("parameter events (46) answered " + std::to_string(record.numEvents) +
                         " events into 2 records");
        // The two fields are compared one by one, so padding between them plays no part.
        for (uint32_t g = kCapacity; g < events.size(); ++g)
            if (events[g].ParameterNumber != kGuardEvent.ParameterNumber ||
                events[g].eventFlags != kGuardEvent.eventFlags) {
                findings.add("parameter events (46) wrote record " + std::to_string(g) + " past the 2 it was given");
                break;
            }
        // The module's count is capped before it is used as a loop bound: if it claims 5 events,
        // records 0 and 1 are read and the guard records are not mistaken for events.
        for (uint32_t e = 0; e < std::min(record.numEvents, kCapacity); ++e) {
            // The index is checked first, because the flags message looks up the parameter's label
            // and needs a parameter that exists.
            if (events[e].ParameterNumber >= count)
                findings.add("parameter events (46) named parameter " + std::to_string(events[e].ParameterNumber) +
                             " of " + std::to_string(count));
            else if (events[e].eventFlags & ~kKnownEventFlags)
                unknown.add("parameter events (46) gave " + parameterLabel(plugin, events[e].ParameterNumber) +
                            " the unknown flags " + std::to_string(events[e].eventFlags & ~kKnownEventFlags));
        }
        // Fewer than 2 events means that nothing more is waiting; exactly 2 may mean that more
        // are, so another round follows, up to 8 rounds or 16 events a frame. A finding ends it
        // early, but an unknown flag does not.
        if (record.numEvents < kCapacity || !findings.list.empty()) return;
    }
}

}  // namespace

// Frames of a running instance with its values changed between them, events polled after each.
void runParameterEvents(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::PluginModule& plugin = context.plugin();
    const uint32_t count = context.facts.parameters;
    // Kept apart because they weigh differently: findings fail the check, while unknown flags only
    // warn, and are reported only when there are no findings.
    Findings findings, unknown;
    context.probe.call("instantiate (18) at 64x36");
    void* instance = session.instantiate(64, 36);
    if (instance == nullptr) {
        context.probe.result("queries.parameter-events", Verdict::Fail, "instantiate (18) at 64x36 failed");
        return;
    }
    context.probe.call("parameter events (46) with a null record");
    const uint32_t nullAnswer = plugin.call(FF_GET_PARAMETER_EVENTS, ffPointer(nullptr), instance).UIntValue;
    if (nullAnswer != FF_FAIL)
        findings.add("parameter events (46) with a null record answered " + answerText(nullAnswer));

    const std::vector<host::drivers::ParameterRange> parameters = host::drivers::floatParameters(session);
    host::InputTexture picture = makePicture(session.gl(), 0, 64, 36, 64, 36);
    FrameInputs inputs(context.facts, picture);
    // The fixed seed makes the generator produce the same sequence on every run.
    std::mt19937 random(46);
    for (int frame = 0; frame < 4; ++frame) {
        // Values change before the frame is drawn and events are polled after it, so a module that
        // reacts to new values while drawing has something to report.
        setRandomValues(plugin, instance, parameters, random);
        context.probe.call("process OpenGL (17), frame " + std::to_string(frame));
        inputs.render(session, instance);
        pollEvents(context, instance, count, findings, unknown);
    }
    picture.release();
    session.clearViolations();  // the context contract is judged by lifecycle.gl-state
    context.probe.call("deinstantiate (19)");
    session.deinstantiate(instance);
    if (!findings.list.empty())
        context.probe.result("queries.parameter-events", Verdict::Fail, listed(findings.list));
    else if (!unknown.list.empty())
        context.probe.result("queries.parameter-events", Verdict::Warn, listed(unknown.list));
    else
        context.probe.result("queries.parameter-events", Verdict::Pass,
                             "4 frames with values changed: events within the records given, for known parameters, "
                             "with known flags; a null record fails");
}

}  // namespace validate

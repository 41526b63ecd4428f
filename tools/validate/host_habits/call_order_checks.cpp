// host-habits.queries-before-initialise, .instances-before-initialise, .initialise-again and
// .shutdown-order: call orders real hosts use that the textbook order does not. Queries and
// instances before initialise (34), initialise again while instances live, and a shutdown that
// deinitialises (2) before the instances are gone. The pass rules hold for any healthy module: it
// may refuse a call with FF_FAIL, but it must not crash, and where it draws it draws what it draws
// in the usual order (compared on first frames, which no clock has moved yet).
#include "validate/check_unit.h"
#include "validate/unit_support.h"

#include "host/drivers/gl_object_census.h"

namespace validate {
namespace {

constexpr int kWidth = 96, kHeight = 54;
constexpr int kLargestDifference = 2;  // of 255: equal renders, allowing for nothing but rounding
// More parameters than any module has: a count above it is an answer like FF_FAIL, not a table.
constexpr uint32_t kMostParameters = 4096;

// The context violations the session has seen since the last call, as problems of `call`.
void takeViolations(host::HostSession& session, const std::string& call, std::vector<std::string>* problems) {
    for (const std::string& line : session.violations()) problems->push_back(call + ": " + line);
    // Cleared so that the next call is charged only with its own violations.
    session.clearViolations();
}

std::string differenceText(int difference) { return "up to " + std::to_string(difference) + "/255"; }

}  // namespace

// Asks the module for all it can tell before initialise and mostly discards the answers: the point
// is that the process survives them. Only the parameter count is kept, to be compared with the
// count after initialise. The unit starts uninitialised, so the initialise made here is the
// module's first.
void runQueriesBeforeInitialise(UnitContext& context) {
    host::PluginModule& plugin = context.plugin();
    const std::string before = " before initialise (34)";
    context.probe.call("information (0)" + before);
    plugin.getInfo();
    context.probe.call("extended information (13)" + before);
    plugin.getExtendedInfo();
    context.probe.call("short name (33)" + before);
    plugin.shortName();
    context.probe.call("number of parameters (4)" + before);
    const uint32_t answered = plugin.numParameters();
    // A refused or absurd count becomes 0, which skips the loop instead of asking for billions of
    // parameters.
    const uint32_t count = answered <= kMostParameters ? answered : 0;
    for (uint32_t i = 0; i < count; ++i) {
        // One announcement covers the whole batch, so a crash is narrowed down to these codes and
        // this parameter, not to a single call.
        context.probe.call(
            "name (5), default (6), type (15), range (41), usage (32), visibility (45), group (50) "
            "and display name (51) of parameter " +
            std::to_string(i) + before);
        plugin.parameterName(i);
        plugin.parameterDefault(i);
        const uint32_t type = plugin.parameterType(i);
        float min = 0.0f, max = 0.0f;
        plugin.range(i, &min, &max);
        plugin.parameterUsage(i);
        plugin.parameterVisibility(i);
        plugin.parameterGroup(i);
        plugin.parameterDisplayName(i);
        context.probe.call("elements (31, 35, 36) and file extensions (43, 44) of parameter " + std::to_string(i) +
                           before);
        const uint32_t elements = plugin.numElements(i);
        // The count is asked of every parameter, but the elements are read only for an option with
        // a believable count. File extensions below follow the same rule for file parameters.
        if (type == FF_TYPE_OPTION && elements <= kMostParameters)
            for (uint32_t e = 0; e < elements; ++e) {
                plugin.elementName(i, e);
                plugin.elementValue(i, e);
            }
        const uint32_t extensions = plugin.numFileExtensions(i);
        if (type == FF_TYPE_FILE && extensions <= kMostParameters)
            for (uint32_t e = 0; e < extensions; ++e) plugin.fileExtension(i, e);
    }
    const std::string asked = countOf(count, "parameter", "parameters");
    context.probe.call("initialise (34) after the queries");
    if (plugin.initialise() != FF_SUCCESS) {
        context.probe.result("host-habits.queries-before-initialise", Verdict::Fail,
                             "after the queries of " + asked + ", initialise (34) answered FF_FAIL");
        return;
    }
    context.probe.call("number of parameters (4) after initialise (34)");
    const uint32_t after = plugin.numParameters();
    // A count that was refused beforehand does not disagree with anything. Answering 12 before and
    // 14 after gives a warning, while a first answer above 4096 passes, whatever comes after it.
    if (answered != after && answered <= kMostParameters)
        context.probe.result("host-habits.queries-before-initialise", Verdict::Warn,
                             "answered " + std::to_string(answered) + " parameters before initialise (34) and " +
                                 std::to_string(after) + " after it: a host that reads the table first sees another");
    else
        context.probe.result(
            "host-habits.queries-before-initialise", Verdict::Pass,
            "information, extended information and every query of " + asked +
                " before initialise (34): no crash, and initialise (34) after them answered FF_SUCCESS");
}

// Takes one instance through the early order (made and drawn, then initialise, another frame, then
// released) and compares its first frame with that of an instance made afterwards. Problems are
// collected rather than returned at once, so the sequence runs to its end and the picture is
// released before the verdict.
void runInstancesBeforeInitialise(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::PluginModule& plugin = context.plugin();
    host::InputTexture picture = makePicture(session.gl(), 0, kWidth, kHeight, 128, 64);
    FrameInputs inputs(context.facts, picture);
    std::vector<std::string> problems;
    const std::string size = sizeText(kWidth, kHeight);

    context.probe.call("instantiate (18) at " + size + " before initialise (34)");
    void* early = session.instantiate(kWidth, kHeight);
    takeViolations(session, "instantiate (18) before initialise (34)", &problems);
    std::vector<uint8_t> earlyFrame;
    // Either this text is set or the early instance answered its first frame, so the comparison at
    // the end is reached only with an early frame to compare.
    std::string refused;
    if (early == nullptr) {
        refused = "instantiate (18) before initialise (34) was refused with FF_FAIL";
    } else {
        context.probe.call("the first frame (17) before initialise (34)");
        if (inputs.render(session, early) == FF_SUCCESS)
            earlyFrame = session.output(early).readRgba8();
        else
            refused = "the instance made before initialise (34) refused its frame with FF_FAIL";
        context.probe.call("a second frame (17) before initialise (34)");
        // This answer is not judged; the call is made to see whether drawing again before
        // initialise crashes.
        inputs.render(session, early);
        session.clearViolations();  // the contract of frames is judged by lifecycle.gl-state
    }

    context.probe.call(early != nullptr ? "initialise (34) while an instance made before it lives" : "initialise (34)");
    // A failure is noted, but the early instance must still be released, so the sequence goes on.
    if (plugin.initialise() != FF_SUCCESS)
        problems.push_back("initialise (34) after an early instantiate (18) answered FF_FAIL");
    if (early != nullptr) {
        context.probe.call("a frame (17) of the early instance after initialise (34)");
        // Its pixels are not compared, because by now this is a later frame, which a module's
        // clock may have moved.
        inputs.render(session, early);
        session.clearViolations();
        context.probe.call("deinstantiate (19) of the instance made before initialise (34)");
        if (session.deinstantiate(early) != FF_SUCCESS)
            problems.push_back("deinstantiate (19) of the instance made before initialise (34) answered FF_FAIL");
        takeViolations(session, "deinstantiate (19) of the instance made before initialise (34)", &problems);
    }
    const std::vector<uint8_t> regular = firstFrame(context, inputs, kWidth, kHeight);
    session.clearViolations();
    // Every return from here on comes after this release.
    picture.release();

    // The order of the tests sets the verdict. A problem outweighs everything, then comes the lack
    // of a regular instance, and only then may a refusal pass: a module that refuses early calls
    // must still work after initialise.
    if (!problems.empty())
        return context.probe.result("host-habits.instances-before-initialise", Verdict::Fail, listed(problems));
    if (regular.empty())
        return context.probe.result("host-habits.instances-before-initialise", Verdict::Fail,
                                    "instantiate (18) at " + size + " after initialise (34) failed");
    if (!refused.empty())
        return context.probe.result("host-habits.instances-before-initialise", Verdict::Pass,
                                    refused + " (a module may), without a crash");
    // When fresh instances of this module do not repeat their first frame, a difference would say
    // nothing about the early initialise, so the result is a note.
    if (!notComparable(context).empty())
        return context.probe.result(
            "host-habits.instances-before-initialise", Verdict::Note,
            notComparableNote(context, "an instance made and drawn before initialise (34) lives on through it"));
    const int difference = largestDifference(earlyFrame, regular);
    // With the limit at 2, a largest difference of 2 passes and one of 3 fails.
    if (difference > kLargestDifference)
        return context.probe.result("host-habits.instances-before-initialise", Verdict::Fail,
                                    "the first frame of an instance made before initialise (34) differs from a "
                                    "regular instance's by " +
                                        differenceText(difference));
    context.probe.result("host-habits.instances-before-initialise", Verdict::Pass,
                         "accepted: an instance made and drawn before initialise (34) lives on through it and draws "
                         "what a regular instance draws");
}

// The check process has already initialised the module for this unit, so the call made here is the
// second. One instance lives through it and must still draw and be released; a new one, made while
// the first is alive, must draw the same first frame as the first did.
void runInitialiseAgain(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::PluginModule& plugin = context.plugin();
    host::InputTexture picture = makePicture(session.gl(), 0, kWidth, kHeight, 128, 64);
    FrameInputs inputs(context.facts, picture);
    // Each way out goes through here, so the picture is released and the violations are cleared
    // before the result is reported.
    auto finish = [&](Verdict verdict, const Detail& detail) {
        picture.release();
        session.clearViolations();  // the context contract is judged by lifecycle.gl-state
        context.probe.result("host-habits.initialise-again", verdict, detail);
    };

    context.probe.call("instantiate (18) at " + sizeText(kWidth, kHeight));
    void* first = session.instantiate(kWidth, kHeight);
    if (first == nullptr) return finish(Verdict::Fail, "instantiate (18) at " + sizeText(kWidth, kHeight) + " failed");
    context.probe.call("the first frame (17)");
    inputs.render(session, first);
    // Read back now, because the next frame of this instance would replace the picture it has
    // drawn.
    const std::vector<uint8_t> before = session.output(first).readRgba8();

    context.probe.call("initialise (34) again while an instance lives");
    // Either answer is accepted. It is only quoted in the report, since what counts is how the
    // instances behave afterwards.
    const FFResult again = plugin.initialise();
    context.probe.call("a frame (17) of the instance made before the second initialise (34)");
    const FFResult frame = inputs.render(session, first);
    const std::vector<uint8_t> after = firstFrame(context, inputs, kWidth, kHeight);
    context.probe.call("deinstantiate (19) of the instance made before the second initialise (34)");
    // Released before any verdict on the frames, so a failed frame does not skip this call.
    const FFResult gone = session.deinstantiate(first);

    const std::string answered =
        std::string(" (the second initialise (34) answered ") + (again == FF_SUCCESS ? "FF_SUCCESS)" : "FF_FAIL)");
    if (frame != FF_SUCCESS)
        return finish(Verdict::Fail,
                      "after a second initialise (34), the instance made before it answered its frame "
                      "with FF_FAIL" +
                          answered);
    if (gone != FF_SUCCESS)
        return finish(Verdict::Fail,
                      "after a second initialise (34), deinstantiate (19) of the instance made before "
                      "it answered FF_FAIL");
    if (after.empty())
        return finish(Verdict::Fail, "instantiate (18) after a second initialise (34) failed" + answered);
    if (!notComparable(context).empty())
        return finish(Verdict::Note, notComparableNote(context,
                                                       "a live instance keeps drawing through a second "
                                                       "initialise (34), and new instances are made" +
                                                           answered));
    // Both are first frames, one from before and one from after the second initialise. The old
    // instance's later frame is judged by its answer alone.
    const int difference = largestDifference(before, after);
    if (difference > kLargestDifference)
        return finish(Verdict::Fail,
                      "the first frame of an instance made after a second initialise (34) differs "
                      "from one made before it by " +
                          differenceText(difference));
    finish(Verdict::Pass,
           "a live instance keeps drawing through a second initialise (34), and new instances draw "
           "the same first frame" +
               answered);
}

// Deinitialises while two instances live, then releases them and unloads the module, and looks for
// GL objects that outlast the instances. The unit ends the session itself, because the order of
// the shutdown is what it tests.
void runShutdownOrder(UnitContext& context) {
    host::HostSession& session = *context.session;
    host::PluginModule& plugin = context.plugin();
    host::drivers::GlObjectScanner scanner;
    std::string error;
    // A scanner that cannot load does not fail the check: both counts stay empty, and the passing
    // report says that objects were not counted.
    const bool canCount = scanner.load(session.context(), &error);
    // Taken before the picture and the instances exist, so that what they create and do not give
    // back shows up as new.
    const host::drivers::GlObjectCensus before = canCount ? scanner.take() : host::drivers::GlObjectCensus{};

    host::InputTexture picture = makePicture(session.gl(), 0, kWidth, kHeight, 128, 64);
    FrameInputs inputs(context.facts, picture);
    // Two sizes, so the instances hold differently sized targets when the module is deinitialised
    // under them.
    const int sizes[2][2] = {{kWidth, kHeight}, {64, 64}};
    void* instances[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        context.probe.call("instantiate (18) of instance " + std::to_string(k + 1) + " and two frames (17)");
        instances[k] = session.instantiate(sizes[k][0], sizes[k][1]);
        // A failed instance is reported later; the shutdown is still tried with whatever was made.
        if (instances[k] == nullptr) continue;
        inputs.render(session, instances[k]);
        inputs.render(session, instances[k]);
    }
    // The host's own picture has to go before the second census, or it would be counted among the
    // objects left behind.
    picture.release();
    session.clearViolations();  // the contract of frames is judged by lifecycle.gl-state

    std::vector<std::string> problems;
    if (instances[0] == nullptr || instances[1] == nullptr) problems.push_back("instantiate (18) failed");
    context.probe.call("deinitialise (2) while 2 instances live");
    // A module may refuse to deinitialise while instances live; the host goes on all the same.
    const FFResult deinitialised = plugin.deinitialise();
    for (int k = 0; k < 2; ++k) {
        // With one instance missing, the other is still released after deinitialise.
        if (instances[k] == nullptr) continue;
        const std::string call = "deinstantiate (19) of instance " + std::to_string(k + 1) + " after deinitialise (2)";
        context.probe.call(call);
        if (session.deinstantiate(instances[k]) != FF_SUCCESS) problems.push_back(call + " answered FF_FAIL");
        takeViolations(session, call, &problems);
    }
    // Counted while the session still exists, because the scanner works on the session's context,
    // and after both releases, so that only what they left behind remains.
    const host::drivers::GlObjectCensus leftover =
        canCount ? host::drivers::newObjects(before, scanner.take()) : host::drivers::GlObjectCensus{};
    context.probe.call("unload the module");
    // This empties the caller's pointer too, so the check process skips its usual deinitialise and
    // unload. The references session and plugin no longer refer to anything from here on; the
    // lines below use only the probe and local values.
    context.session.reset();

    // A refused release or a violation is reported ahead of leftover objects, which may be no more
    // than its consequence.
    if (!problems.empty()) return context.probe.result("host-habits.shutdown-order", Verdict::Fail, listed(problems));
    if (leftover.total() > 0)
        return context.probe.result("host-habits.shutdown-order", Verdict::Fail,
                                    "deinstantiating after deinitialise (2) left alive: " + leftover.describe());
    context.probe.result(
        "host-habits.shutdown-order", Verdict::Pass,
        std::string("deinitialise (2) with 2 instances alive (answered ") +
            (deinitialised == FF_SUCCESS ? "FF_SUCCESS" : "FF_FAIL") +
            "), then their deinstantiation (19) and unload: no crash, the context as the host left it" +
            std::string(canCount ? ", no GL object left" : " (GL objects not counted: " + error + ")"));
}

}  // namespace validate

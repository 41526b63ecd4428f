// The validator's own pieces: the check-process line protocol, the report's verdict rules, and
// the process runner's view of crashes and hangs (real child processes).
#include "validate/check_process.h"
#include "validate/heap_judgement.h"
#include "validate/probe.h"
#include "validate/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

using validate::Verdict;

// leaks.heap says what it saw: the sizes, the median growth, and growth in steps is never "flat".
TEST(HeapJudgement, SaysWhatTheHeapDid) {
    // The table's sizes are in bytes. judgeHeap prints base and last in MiB and the median in KiB,
    // so 13.5 * kMiB has to come back as "13.5 MiB".
    constexpr double kMiB = 1024.0 * 1024.0, kKiB = 1024.0;
    struct Case {
        const char* name;
        double base, last, median;
        bool glObjectsLeft;
        Verdict verdict;
        const char* detailHas;
        const char* detailLacks;
    };
    // The median decides between the rows, not the total. In the second row the heap grows by 2357
    // - 1941 = 416 MiB and still passes, because the median cycle grew by nothing. The leak row
    // agrees with itself: 64 KiB over the 16 cycles from 4 to 20 is the 1 MiB between base and
    // last. The last row has the same numbers, but with GL objects left over the growth cannot be
    // pinned on the heap, so it is only noted.
    const Case cases[] = {
        {"flat", 13.5 * kMiB, 13.6 * kMiB, 0.0, false, Verdict::Pass,
         "13.5 MiB after cycle 4, 13.6 MiB after cycle 20: flat", "steps"},
        // A module whose heap grew 416 MiB in a few steps over a soak of 20 cycles.
        {"grown in steps", 1941 * kMiB, 2357 * kMiB, 0.0, false, Verdict::Pass,
         "1941.0 MiB after cycle 4, 2357.0 MiB after cycle 20: no steady growth (median growth 0.0 KiB a cycle), "
         "though it grew by 416.0 MiB in steps",
         "flat"},
        {"leak", 10 * kMiB, 11 * kMiB, 64 * kKiB, false, Verdict::Fail,
         "it grows by 64.0 KiB every create/destroy cycle", "flat"},
        {"held by GL objects", 10 * kMiB, 11 * kMiB, 64 * kKiB, true, Verdict::Note,
         "not judged apart from the GL objects", "flat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const validate::HeapJudgement judged = validate::judgeHeap(c.base, c.last, c.median, 4, 20, c.glObjectsLeft);
        EXPECT_EQ(judged.verdict, c.verdict);
        EXPECT_NE(judged.detail.find(c.detailHas), std::string::npos) << judged.detail;
        // detailLacks must not be empty in any row: find("") matches at position 0 and would fail
        // the check.
        EXPECT_EQ(judged.detail.find(c.detailLacks), std::string::npos) << judged.detail;
    }
}

TEST(ProbeProtocol, ReadsBackWhatAProcessWrote) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    validate::Probe probe(file);
    probe.plugin("Some\tPlugin");
    // Tabs separate fields and newlines end records, so a raw newline here would split the call
    // into two lines.
    probe.call("process OpenGL (17)\nwith a null frame record");
    probe.result("lifecycle.gl-state", Verdict::Fail, "texture 3 bound\ton unit 0");
    probe.result("output.finite", Verdict::Pass, "");
    // Switching a stream from writing to reading needs a flush or a reposition in between; rewind
    // does both jobs, as the next read has to start at the first byte.
    std::rewind(file);
    std::string written;
    // c is an int so that EOF stays distinct from a 0xFF byte.
    for (int c; (c = std::fgetc(file)) != EOF;) written += static_cast<char>(c);
    std::fclose(file);

    // What a crash leaves: no "done", and a torn last line (Windows pipes add carriage returns).
    const validate::ProbeOutput parsed = validate::parseProbeOutput(
        written + "result\tbroken line without a verdict\r\nresult\tx\tmaybe\tz\ncall\tlast one\r\n");
    // The appended lines have no "done", one result with too few fields and one with the unknown
    // verdict "maybe". Both bad results are dropped without disturbing the records before them.
    EXPECT_FALSE(parsed.done);
    EXPECT_EQ(parsed.plugin, "Some Plugin");
    // A later call replaces the earlier one, and the carriage return is stripped from it.
    EXPECT_EQ(parsed.lastCall, "last one");
    // ASSERT, as the lines below index into results.
    ASSERT_EQ(parsed.results.size(), 2u);
    EXPECT_EQ(parsed.results[0].name, "lifecycle.gl-state");
    EXPECT_EQ(parsed.results[0].verdict, Verdict::Fail);
    EXPECT_EQ(parsed.results[0].detail, "texture 3 bound on unit 0");
    EXPECT_EQ(parsed.results[1].detail, "");
    EXPECT_TRUE(validate::parseProbeOutput("done\n").done);
}

TEST(Report, VerdictAndExitCode) {
    struct Case {
        const char* name;
        std::vector<Verdict> verdicts;
        bool strict;
        Verdict overall;
        int exitCode;
    };
    // Strict turns a warning into a failure with exit code 1; without it the verdict stays Warn
    // and the exit code 0. An empty report passes even when strict.
    const Case cases[] = {
        {"all pass", {Verdict::Pass, Verdict::Pass}, false, Verdict::Pass, 0},
        {"a warning", {Verdict::Pass, Verdict::Warn}, false, Verdict::Warn, 0},
        {"a warning, strict", {Verdict::Pass, Verdict::Warn}, true, Verdict::Fail, 1},
        {"a failure", {Verdict::Fail, Verdict::Warn}, false, Verdict::Fail, 1},
        {"nothing", {}, true, Verdict::Pass, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        validate::Report report;
        report.strict = c.strict;
        for (Verdict v : c.verdicts) report.checks.push_back({"x", v, ""});
        EXPECT_EQ(report.overall(), c.overall);
        EXPECT_EQ(report.exitCode(), c.exitCode);
    }
    validate::Report report;
    report.module = "m.so";
    report.strict = true;
    report.checks = {{"a.b", Verdict::Pass, "fine"}, {"c.long-name", Verdict::Warn, "hm \"quoted\""}};
    std::ostringstream text, json;
    validate::writeText(text, report);
    // The whole text is compared, so the layout counts too: names are padded to the longest one,
    // here the 11 characters of "c.long-name", plus two spaces. The warning is still counted as
    // warned, though strict makes the verdict FAIL.
    EXPECT_EQ(text.str(),
              "glintary validate: m.so (strict)\n"
              "  PASS  a.b          fine\n"
              "  WARN  c.long-name  hm \"quoted\"\n"
              "2 checks: 1 passed, 1 warned, 0 failed: FAIL (warnings fail with --strict)\n");
    validate::writeJson(json, report);
    EXPECT_NE(json.str().find("\"verdict\": \"fail\""), std::string::npos) << json.str();
    // JSON escapes the quotes that the text form prints as they are.
    EXPECT_NE(json.str().find("\"detail\": \"hm \\\"quoted\\\"\""), std::string::npos) << json.str();
}

TEST(CheckProcess, OutputCrashAndHang) {
    const validate::ProcessOutcome fine = validate::runCheckProcess({"/bin/sh", "-c", "echo one; echo two"}, 30);
    EXPECT_TRUE(fine.started);
    EXPECT_TRUE(fine.exitedNormally);
    EXPECT_EQ(fine.output, "one\ntwo\n");

    // $$ is the shell's own process id, so the runner's direct child dies by the signal. What it
    // wrote before that must survive, since the last call written is what names a crash.
    const validate::ProcessOutcome crashed =
        validate::runCheckProcess({"/bin/sh", "-c", "echo before; kill -SEGV $$"}, 30);
    EXPECT_FALSE(crashed.exitedNormally);
    EXPECT_EQ(crashed.output, "before\n");
    EXPECT_NE(crashed.ending.find("signal 11"), std::string::npos) << crashed.ending;

    // A hang that keeps its output open, and one that closes it and goes on running.
    for (const char* script : {"echo waiting; sleep 30", "exec >&-; sleep 30"}) {
        SCOPED_TRACE(script);
        // With its output closed, the second script gives the reader an end of file long before it
        // exits, so the time limit has to cover the wait for the exit as well. The 0.5 s limit is
        // far below the 30 s sleep.
        const validate::ProcessOutcome hung = validate::runCheckProcess({"/bin/sh", "-c", script}, 0.5);
        EXPECT_TRUE(hung.timedOut);
        EXPECT_FALSE(hung.exitedNormally);
        EXPECT_NE(hung.ending.find("killed"), std::string::npos) << hung.ending;
    }

    // A program that cannot be started is told apart from one that ran and failed: started is
    // false and startError holds the reason.
    const validate::ProcessOutcome missing = validate::runCheckProcess({"/nonexistent/program"}, 5);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.startError.empty());
}

}  // namespace

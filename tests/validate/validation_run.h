// `glintary validate` run as a user runs it, its report read back from --json: the one runner of
// the validate tests.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace validate_test {

constexpr size_t kAllChecks = 43;  // the checks of a full run

// Whether this build's `glintary validate` measures the heap: a sanitizer's allocator keeps freed
// memory back on purpose, so under one leaks.heap is a note ("not measured") in every run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VALIDATE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VALIDATE_TEST_SANITIZED 1
#endif
#endif
#if defined(VALIDATE_TEST_SANITIZED)
constexpr bool kHeapMeasured = false;
#else
constexpr bool kHeapMeasured = true;
#endif

struct Validation {
    int exitCode = -1;
    std::string out, err;
    std::string verdict;    // the whole run's
    int notesCounted = -1;  // counts.note
    size_t checks = 0;      // how many checks the report holds
    std::set<std::string> passed, noted, warned, failed;
    std::vector<std::pair<std::string, std::string>> verdicts, details;  // name and verdict / detail, in order

    std::string verdictOf(const std::string& name) const { return find(verdicts, name); }
    std::string detailOf(const std::string& name) const { return find(details, name); }
    std::string all() const;  // every check with its verdict and detail, and standard error

private:
    static std::string find(const std::vector<std::pair<std::string, std::string>>& list, const std::string& name);
};

// `glintary validate MODULE --json OPTIONS`; a report that is not JSON fails the test.
Validation runValidate(const std::string& module, const std::string& options);

}  // namespace validate_test

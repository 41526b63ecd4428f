// Whether this build's `glintary validate` measures the heap: a sanitizer's allocator keeps freed
// memory back on purpose, so under one leaks.heap is a note ("not measured") in every run.
#pragma once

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

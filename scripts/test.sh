#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the C/C++ format, builds, and runs every
# test twice, once in a plain build and once with AddressSanitizer and UndefinedBehaviorSanitizer,
# checks the Windows DLL under Wine, packages a release from those two builds and checks it (a second
# release from a clean clone must be byte-identical; the archives are unpacked and run), runs the
# thread test under ThreadSanitizer, then fuzzes plugMain for 60 s and runs a 50-cycle soak.
# Usage: scripts/test.sh
#        GLINTARY_TEST_SANITIZE=0 / GLINTARY_TEST_WINDOWS=0 / GLINTARY_TEST_TSAN=0 /
#        GLINTARY_TEST_RELIABILITY=0 / GLINTARY_TEST_RELEASE=0 skip the sanitizer build / the
#        Windows part (and the release checks, which need it) / the ThreadSanitizer run / the
#        fuzzing and soak runs / the release checks
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
phase() { echo "== $1 (at ${SECONDS}s)"; }

phase "format check"
scripts/check-format.sh

phase "plain build"
# A release build: the release checks package it (and the Windows build) as they are.
scripts/build.sh build -DGLINTARY_RELEASE=ON
(cd build && ctest --output-on-failure -j 2)

if [ "${GLINTARY_TEST_WINDOWS:-1}" != "0" ]; then
  phase "Windows DLL under Wine"
  GLINTARY_LINUX_BUILD=build scripts/test-windows.sh
  if [ "${GLINTARY_TEST_RELEASE:-1}" != "0" ]; then
    phase "release: reproducible packages, checked like a user would"
    # The two test builds are the first release build; the second builds only the shipped targets.
    GLINTARY_LINUX_BUILD=build GLINTARY_WINDOWS_BUILD=build-win scripts/test-release.sh
  fi
fi

if [ "${GLINTARY_TEST_SANITIZE:-1}" != "0" ]; then
  phase "AddressSanitizer + UndefinedBehaviorSanitizer build"
  scripts/build.sh build-asan -DGLINTARY_SANITIZE=ON -DGLINTARY_BENCH=OFF -DGLINTARY_LIVE=OFF
  # Leaks inside the GL driver (Mesa, LLVM) are not ours; tests/lsan.supp names only those libraries.
  # LeakSanitizer reads each thread's dynamic TLS blocks from what it saw of __tls_get_addr; with
  # the modules and GL libraries loaded at run time that record goes stale under glibc 2.36, and its
  # tracer then crashed stopping the world at a tool's exit ("Tracer caught signal 11", "DTLS 10 at
  # 0x1035-0x1800002137"; every run of HostGlew.InfoRenderAndGalleryRunTheModules on one tree).
  # Without the interception the static TLS and the stacks are still scanned.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # llvmpipe starts a worker thread per core; with 15 of them LeakSanitizer's tracer crashed
  # stopping the world at a tool's exit ("Tracer caught signal 11"). Four keep the leak check whole.
  export LP_NUM_THREADS=4
  (cd build-asan && ctest --output-on-failure -j 2)
fi
if [ "${GLINTARY_TEST_TSAN:-1}" != "0" ]; then
  phase "ThreadSanitizer: two host threads rendering the plugin"
  # Only the thread test and the module are built in this tree.
  # The thumbnail the plain build rendered, so this tree need not build the tool to render its own.
  cmake -S "$root" -B build-tsan -G Ninja -DGLINTARY_TSAN=ON -DGLINTARY_BENCH=OFF -DGLINTARY_LIVE=OFF \
    -DGLINTARY_THUMBNAIL_WORDS="$root/build/effect/glintary_thumbnail.inc"
  cmake --build build-tsan -j "$(nproc)" --target host_thread_tests glintary_module
  # Races inside the GL driver (llvmpipe) are not ours; tests/tsan.supp names only its libraries.
  TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
    build-tsan/bin/host_thread_tests
fi
if [ "${GLINTARY_TEST_RELIABILITY:-1}" != "0" ]; then
  phase "fuzzing and soak (bounded)"
  scripts/test-reliability.sh 60
fi
phase "done"

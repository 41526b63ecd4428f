// Shared pieces of the reliability tests: sessions on the modules under test, and the facts a test
// needs about the build it runs in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/gl_objects.h"
#include "host/host_session.h"

namespace reliability {

// Opens a session on the module; a failure is a fatal test failure (check with ASSERT_TRUE).
std::unique_ptr<host::HostSession> openSession(const char* modulePath);

// True in the AddressSanitizer build, whose allocator keeps freed memory in quarantine and so
// makes the resident size meaningless as a leak measure (LeakSanitizer covers leaks there).
bool underAddressSanitizer();

// The drivers' test picture (host/drivers/test_picture.h), `w` x `h` in a larger allocation.
host::InputTexture makePicture(const host::GlApi& gl, int w, int h);

// Fails the current test with every contract violation the session saw, then forgets them.
void expectNoViolations(host::HostSession& session, const std::string& context = "");

// A function exported by the session's module; null when it has none.
template <class Fn>
Fn exported(host::HostSession& session, const char* name) {
    return reinterpret_cast<Fn>(session.plugin().symbol(name));
}

}  // namespace reliability

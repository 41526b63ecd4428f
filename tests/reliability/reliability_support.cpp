/*
 * Turns failures to open a module and recorded contract violations into GoogleTest failures.
 */
#include "tests/reliability/reliability_support.h"

#include "host/drivers/test_picture.h"

namespace reliability {

// The failure is recorded but not fatal here: the caller gets null and must stop itself.
std::unique_ptr<host::HostSession> openSession(const char* modulePath) {
    std::string error;
    std::unique_ptr<host::HostSession> session = host::HostSession::open(modulePath, &error);
    EXPECT_TRUE(session) << error;
    return session;
}

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A 96 x 54 picture gets a 128 x 70 allocation.
host::InputTexture makePicture(const host::GlApi& gl, int w, int h) {
    return host::drivers::makeTestPicture(gl, w, h, w + 32, h + 16);
}

void expectNoViolations(host::HostSession& session, const std::string& context) {
    for (const std::string& line : session.violations())
        ADD_FAILURE() << context << (context.empty() ? "" : ": ") << line;
    // Keeps a later check from reporting these again under another context.
    session.clearViolations();
}

}  // namespace reliability

// What the tests of the host-kind modules share: a session on a module, the contract check as
// test failures, and the numbers of the bands an instance drew (band_code.h).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "tests/plugins/host_kinds/band_code.h"

namespace host_kinds_support {

inline std::unique_ptr<host::HostSession> openSession(const char* path) {
    std::string error;
    std::unique_ptr<host::HostSession> session = host::HostSession::open(path, &error);
    EXPECT_TRUE(session) << error;
    return session;
}

// Every violation of the context contract so far, as test failures.
inline void expectNoViolations(host::HostSession& session) {
    for (const std::string& violation : session.violations()) ADD_FAILURE() << violation;
    session.clearViolations();
}

// The numbers of all bands of the instance's output.
inline std::vector<uint32_t> readBands(host::HostSession& session, void* instance, int bands) {
    const host::HostFramebuffer& output = session.output(instance);
    const std::vector<uint8_t> bottomUp = output.readRgba8();
    const std::size_t row = static_cast<std::size_t>(output.width()) * 4;
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < output.height(); ++y)
        std::memcpy(&topDown[y * row], &bottomUp[(output.height() - 1 - y) * row], row);
    std::vector<uint32_t> numbers;
    for (int band = 0; band < bands; ++band)
        numbers.push_back(band_code::read(topDown.data(), output.width(), output.height(), band, bands));
    return numbers;
}

}  // namespace host_kinds_support

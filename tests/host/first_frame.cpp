/*
 * Takes one plugin instance through a single frame over a generated picture and returns the
 * pixels; each failing step is recorded as a test failure and the caller carries on. The steps
 * share the session and instance that start stores, and finish belongs after start even when start
 * failed, because the instance may exist by then.
 */
#include "first_frame.h"

#include "host/drivers/test_picture.h"

#include <gtest/gtest.h>

namespace host_test {

bool FirstFrame::start(host::HostSession& session, int width, int height, int inputWidth, int inputHeight) {
    session_ = &session;
    instance_ = session.instantiate(width, height);
    EXPECT_TRUE(instance_) << session.lastError();
    if (!instance_) return false;
    // Each side falls back on its own: for a 16 x 8 frame, inputWidth 4 alone gives a 4 x 8 input.
    const int w = inputWidth > 0 ? inputWidth : width, h = inputHeight > 0 ? inputHeight : height;
    const std::vector<uint8_t> pixels = host::drivers::drawTestPicture(w, h);
    std::string error;
    const bool uploaded =
        input_.create(session.gl(), w, h, w, h, GL_RGBA8, pixels.data(), GL_LINEAR, GL_CLAMP_TO_EDGE, &error);
    EXPECT_TRUE(uploaded) << error;
    return uploaded;
}

std::vector<uint8_t> FirstFrame::render() {
    const FFGLTexture record = input_.record();
    const FFResult result = session_->processFrame(instance_, &record);
    EXPECT_EQ(result, FF_SUCCESS);
    if (result != FF_SUCCESS) return {};
    return session_->output(instance_).readRgba8();
}

void FirstFrame::finish() {
    if (!session_) return;
    session_->makeCurrent();
    input_.release();
    if (instance_) {
        EXPECT_EQ(session_->deinstantiate(instance_), FF_SUCCESS);
    }
    // A second finish then skips the deinstantiation.
    instance_ = nullptr;
    EXPECT_TRUE(session_->violations().empty()) << ::testing::PrintToString(session_->violations());
}

std::vector<uint8_t> renderFirstFrame(host::HostSession& session, int width, int height) {
    FirstFrame frame;
    std::vector<uint8_t> pixels;
    if (frame.start(session, width, height)) pixels = frame.render();
    frame.finish();
    return pixels;
}

}  // namespace host_test

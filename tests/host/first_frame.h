// The first frame of a fresh instance over a fixed input: what a host-habit test compares. A
// module's clock moves its picture from the second frame on, so the first frame of a healthy module
// is the same whatever the host did around it (other contexts, other threads, framebuffer 0).
#pragma once

#include "host/gl_objects.h"
#include "host/host_session.h"

#include <cstdint>
#include <vector>

namespace host_test {

// One instance and its input texture, in steps, so that tests can interleave several of them.
class FirstFrame {
public:
    // Instantiates width x height in the session and uploads the input (the test picture,
    // host/drivers/test_picture.h, of that size, or of inputWidth x inputHeight when they are given:
    // a smaller input shows how the module filters it).
    // False (with a test failure) when that fails.
    bool start(host::HostSession& session, int width, int height, int inputWidth = 0, int inputHeight = 0);
    // Renders one frame and reads the output back (empty, with a test failure, when the frame fails).
    std::vector<uint8_t> render();
    // Deinstantiates and frees the input.
    void finish();
    void* instance() const { return instance_; }

private:
    host::HostSession* session_ = nullptr;
    void* instance_ = nullptr;
    host::InputTexture input_;
};

// start, render, finish: the solo render.
std::vector<uint8_t> renderFirstFrame(host::HostSession& session, int width, int height);

}  // namespace host_test

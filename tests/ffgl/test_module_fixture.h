// A host session on the framework's test plugin module, with its test-only entry points resolved
// and its seams reset around every test. After each test no call may have broken the GL context
// contract.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/log_sink.h"
#include "tests/plugins/TestPluginApi.h"

class TestModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        session = host::HostSession::open(FX_TEST_PLUGIN_PATH, &error);
        ASSERT_TRUE(session) << error;
        snapshotFn = reinterpret_cast<FxTestSnapshotFn>(plugin().symbol("fxtest_snapshot"));
        setClockFn = reinterpret_cast<FxTestSetClockFn>(plugin().symbol("fxtest_setClock"));
        setLoaderFailureFn = reinterpret_cast<FxTestSetLoaderFailureFn>(plugin().symbol("fxtest_setLoaderFailure"));
        setBuildFailsFn = reinterpret_cast<FxTestSetBuildFailsFn>(plugin().symbol("fxtest_setBuildFails"));
        ASSERT_TRUE(snapshotFn && setClockFn && setLoaderFailureFn && setBuildFailsFn);
        resetSeams();
        host::LogSink::clear();
    }

    void TearDown() override {
        if (!session) return;
        resetSeams();
        for (const std::string& violation : session->violations()) ADD_FAILURE() << violation;
        session.reset();
    }

    void resetSeams() {
        setClockFn(0, 0.0);
        setLoaderFailureFn(0);
        setBuildFailsFn(0);
    }

    host::PluginModule& plugin() { return session->plugin(); }

    FxTestSnapshot snapshot(void* instance) {
        FxTestSnapshot s{};
        snapshotFn(instance, &s);
        return s;
    }

    // Fills the instance's host framebuffer with one colour, as a host's earlier content.
    void fillOutput(void* instance, float r, float g, float b, float a) {
        const host::GlApi& gl = session->gl();
        gl.BindFramebuffer(GL_FRAMEBUFFER, session->output(instance).fbo());
        gl.ClearColor(r, g, b, a);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    std::unique_ptr<host::HostSession> session;
    FxTestSnapshotFn snapshotFn = nullptr;
    FxTestSetClockFn setClockFn = nullptr;
    FxTestSetLoaderFailureFn setLoaderFailureFn = nullptr;
    FxTestSetBuildFailsFn setBuildFailsFn = nullptr;
};

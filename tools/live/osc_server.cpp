/*
 * Receives OSC messages over UDP on liblo's own thread, turns each into an OscMessage and queues
 * it until the frame loop calls take(). The queue, which locks itself, is what the two threads
 * share; port and error are written only while constructing. Construction ends either with a
 * running server and its port, or with a null server, port 0 and an error text.
 */
#include "osc_server.h"

#include <lo/lo.h>

#include <cstring>

#include "message_queue.h"

namespace live {
namespace {

constexpr const char* kPrefix = "/glintary/";

}  // namespace

struct OscServer::Impl {
    lo_server_thread server = nullptr;
    int port = 0;
    std::string error;
    MessageQueue<OscMessage> queue;

    // On liblo's thread: every message, whatever its path.
    static int onMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* user) {
        OscMessage m;
        m.path = path != nullptr ? path : "";
        if (m.path.rfind(kPrefix, 0) == 0) m.parameter = m.path.substr(std::strlen(kPrefix));
        // Any argument count but one becomes '\0' and so reaches the default case. Such a message
        // is still queued, with its error set: types "ff" end in "not 'ff'".
        const char type = argc == 1 && types != nullptr ? types[0] : '\0';
        switch (type) {
        case LO_FLOAT: m.value = argv[0]->f; break;
        case LO_DOUBLE: m.value = static_cast<float>(argv[0]->d); break;
        case LO_INT32: m.value = static_cast<float>(argv[0]->i); break;
        case LO_INT64: m.value = static_cast<float>(argv[0]->h); break;
        case LO_TRUE: m.value = 1.0f; break;
        case LO_FALSE: m.value = 0.0f; break;
        case LO_STRING:
        case LO_SYMBOL:
            m.isText = true;
            // liblo keeps the characters in place starting at s, so the address of s is the C
            // string.
            m.text = &argv[0]->s;
            break;
        default:
            m.error = m.path + " takes one float, int or string, not '" + (types != nullptr ? types : "") + "'";
            break;
        }
        static_cast<Impl*>(user)->queue.push(std::move(m));
        return 0;  // handled
    }

    static void onError(int, const char* message, const char* where) {
        (void)message;  // reported by the constructor's outcome; a bad packet later is dropped by liblo
        (void)where;
    }
};

OscServer::OscServer(int port) : impl_(std::make_unique<Impl>()) {
    const std::string service = std::to_string(port);
    // For port 0 the null service lets liblo choose a free port, which is read back once the
    // thread runs.
    impl_->server = lo_server_thread_new_with_proto(port == 0 ? nullptr : service.c_str(), LO_UDP, &Impl::onError);
    if (impl_->server == nullptr) {
        impl_->error = "cannot listen for OSC on UDP port " + service + " (in use?)";
        return;
    }
    // Null path and types match every message. Added before the start, so the first message
    // already finds its handler.
    lo_server_thread_add_method(impl_->server, nullptr, nullptr, &Impl::onMessage, impl_.get());
    if (lo_server_thread_start(impl_->server) != 0) {
        impl_->error = "cannot start the OSC server thread";
        lo_server_thread_free(impl_->server);
        // Cleared so that the destructor does not free the server a second time.
        impl_->server = nullptr;
        return;
    }
    impl_->port = lo_server_thread_get_port(impl_->server);
}

OscServer::~OscServer() {
    // Done while impl_ still exists, since the callback pushes into its queue.
    if (impl_->server != nullptr) lo_server_thread_free(impl_->server);  // stops the thread first
}

int OscServer::port() const { return impl_->port; }
const std::string& OscServer::error() const { return impl_->error; }
std::vector<OscMessage> OscServer::take() { return impl_->queue.take(); }

}  // namespace live

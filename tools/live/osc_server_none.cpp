// OSC in a build without liblo (the Windows build before it has liblo): no server, and says so.
#include "osc_server.h"

namespace live {

struct OscServer::Impl {
    std::string error = "built without liblo";
};

OscServer::OscServer(int) : impl_(std::make_unique<Impl>()) {}
OscServer::~OscServer() = default;
int OscServer::port() const { return 0; }
const std::string& OscServer::error() const { return impl_->error; }
std::vector<OscMessage> OscServer::take() { return {}; }

}  // namespace live

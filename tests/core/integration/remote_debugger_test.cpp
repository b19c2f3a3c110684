// ConnectRemoteDebugger against a real debugger peer on loopback: the fixture's "lib/LuaDebugjit"
// connects through Debian's luasocket and the scripts' Timer ticks its break handle every second.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../ScriptHostFixture.h"
#include "platform/engine/Engine.h"

using engine::LogType;

namespace {

// A listening socket on 127.0.0.1 at a port the system picks.
class DebuggerPeer {
public:
    DebuggerPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 4) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            return;
        }
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~DebuggerPeer() {
        if (client_ >= 0) close(client_);
        if (listener_ >= 0) close(listener_);
    }
    int port() const { return port_; }

    // Whether a connection arrives within the time; accepts it.
    bool Accept(int timeoutMs) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return false;
        client_ = accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }
    // One line from the client (without its line end), or "" after the time-out.
    std::string ReadLine(int timeoutMs) {
        while (buffer_.find('\n') == std::string::npos) {
            pollfd p{client_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) != 1) return "";
            char chunk[256];
            ssize_t n = recv(client_, chunk, sizeof chunk, 0);
            if (n <= 0) return "";
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        size_t end = buffer_.find('\n');
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::string buffer_;
};

class RemoteDebuggerTest : public ScriptHostTest {};

TEST_F(RemoteDebuggerTest, AttachesAndTicksTheBreakHandleEverySecond) {
    DebuggerPeer peer;
    auto host = Boot();
    host->ConnectRemoteDebugger("127.0.0.1", peer.port(), false);
    ASSERT_TRUE(peer.Accept(5000));
    EXPECT_EQ(peer.ReadLine(5000), "attach 127.0.0.1");
    EXPECT_EQ(host->GetValue("package.loaded.socket.tcp").kind(), engine::Variant::Kind::Function);
    EXPECT_NO_THROW(host->DoString("assert(package.loaded['socket.core'] == package.loaded.socket)"));

    // 1.5 s of frames: one tick.
    for (int i = 0; i < 3; ++i) {
        engine::Engine::Step(0.5);
        host->PumpFrame();
    }
    EXPECT_EQ(peer.ReadLine(5000), "tick 1");
    engine::Engine::Step(0.5);
    host->PumpFrame();
    EXPECT_EQ(peer.ReadLine(5000), "tick 2");
}

TEST_F(RemoteDebuggerTest, DistributionBuildsRefuseTheDebugger) {
    DebuggerPeer peer;
    auto host = Boot();
    testsupport::ConsoleCapture console;
    host->ConnectRemoteDebugger("127.0.0.1", peer.port(), true);
    EXPECT_TRUE(HasLine(console, LogType::Error, "ConnectRemoteDebugger refused"));
    EXPECT_FALSE(peer.Accept(300));
    EXPECT_TRUE(host->GetValue("package.loaded.socket").IsNil());
}

TEST_F(RemoteDebuggerTest, TheAddressReachesTheDebugScriptAsText) {
    // An address is quoted into the script, never spliced in as code.
    DebuggerPeer peer;
    auto host = Boot();
    for (const char* address : {"127.0.0.1\") injected = true --", "x\\\"); injected = true; (\"", "a\nb", "127.0.0.1]]injected=true--"}) {
        SCOPED_TRACE(address);
        host::Activity::Current().ClearCalls();
        try {
            host->ConnectRemoteDebugger(address, peer.port(), false);
            ADD_FAILURE() << "a non-numeric address reached no error";
        } catch (const ScriptError& e) {
            // The debug script saw the address exactly as given.
            EXPECT_NE(std::string(e.what()).find(std::string("not a numeric address: ") + address), std::string::npos) << e.what();
        }
        EXPECT_TRUE(host->GetValue("injected").IsNil());
        EXPECT_EQ(CrashReports().size(), 1u);
    }
    EXPECT_FALSE(peer.Accept(100));
}

}  // namespace

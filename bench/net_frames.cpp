// One million 100-byte RC4-ciphered frames from a loopback peer: received by the socket client,
// cut into frames, deciphered, queued and delivered to the scripts' "OnGeneralMsgCallBack" (a Lua
// handler that counts), against the same bytes read raw from a socket by a plain recv loop. A third
// run delivers to a C++ receiver instead of Lua, to show where the time goes.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/Setup.h"
#include "core/Debugger.h"
#include "app/GameManager.h"
#include "core/ScriptHost.h"
#include "app/ioo.h"
#include "net/Encrypter.h"
#include "net/NetEvent.h"
#include "net/NetworkManager.h"
#include "net/SocketFrames.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using namespace Com::Vossa::Framework::Net;

namespace {

constexpr int kFrames = 1'000'000;
constexpr size_t kFrameSize = 100;  // on the wire: 2 length + 2 msgId + 96 payload
const std::string kKey = "bench-key";

const std::string& Stream() {
    static const std::string stream = [] {
        const RC4Box box = Encrypter::Init(kKey);
        std::string payload(kFrameSize - 4, '\0');
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i);
        const std::string frame = BuildSocketMsgFrame(42, payload, &box);
        std::string all;
        all.reserve(frame.size() * kFrames);
        for (int i = 0; i < kFrames; ++i) all += frame;
        return all;
    }();
    return stream;
}

// Listens on 127.0.0.1; each accepted connection gets the whole stream once, then is closed.
class LoopbackPeer {
public:
    LoopbackPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(listener_, 4);
    }
    ~LoopbackPeer() { close(listener_); }
    int port() const { return port_; }
    // Serves one connection on a thread of its own.
    std::thread ServeOnce() {
        return std::thread([this] {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            const std::string& s = Stream();
            for (size_t sent = 0; sent < s.size();) {
                const ssize_t n = send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // Wait for the client to finish reading before closing.
            char c;
            while (recv(fd, &c, 1, 0) > 0) {
            }
            close(fd);
        });
    }

private:
    int listener_ = -1;
    int port_ = 0;
};

const char* kStart = R"(
GameManager = {}
COUNT = 0
function OnGeneralMsgCallBack(key, payload) if key == 42 and #payload == 96 then COUNT = COUNT + 1 end end
function Update() end
function LateUpdate() end
function FixedUpdate() end
function OnLevelWasLoaded() end
)";

// A scene with the game manager, the network manager and the counting scripts.
struct Scene {
    std::filesystem::path root;
    NetworkManager* network = nullptr;

    Scene() {
        engine::Console::SetEcho(false);
        char pattern[] = "/tmp/vossa-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root / "app/Lua/sys");
        std::ofstream(root / "app/Lua/sys/Init.lua") << "traceback = debug.traceback\n";
        std::ofstream(root / "app/Lua/sys/Start.lua") << kStart;
        engine::AppSettings settings;
        settings.appFolder = root / "app";
        settings.dataFolder = root / "data";
        engine::Engine::Reset(settings);
        NetEventQueues::Clear();
        auto& go = engine::GameObject::Create("GameManager");
        go.AddComponent<Com::Vossa::Framework::Manager::GameManager>();
        network = go.AddComponent<NetworkManager>();
        network->SetEncrypterKey(LuaBytes::FromText(kKey));
        engine::Engine::Step();
    }
    ~Scene() {
        NetworkManager::SetEventReceiver({});
        engine::Engine::Reset();
        std::filesystem::remove_all(root);
    }
};

// Steps frames until `delivered` reports every frame; true on success.
template <class Delivered>
bool RunUntilDelivered(Delivered delivered) {
    for (int i = 0; i < 10'000'000; ++i) {
        engine::Engine::Step();
        if (delivered() >= kFrames) return true;
    }
    return false;
}

void FramesToLua(benchmark::State& state) {
    Stream();
    Scene scene;
    LoopbackPeer peer;
    auto& host = *Com::Vossa::Framework::Utils::ioo::luaMgr();
    for (auto _ : state) {
        host.DoString("COUNT = 0");
        std::thread server = peer.ServeOnce();
        scene.network->SendConnect("127.0.0.1", peer.port(), "");
        const bool ok = RunUntilDelivered([&] { return host.GetValue("COUNT").ToInteger(); });
        scene.network->CloseSocket();
        server.join();
        if (!ok) state.SkipWithError("frames missing");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Stream().size()));
}
BENCHMARK(FramesToLua)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void FramesToCppReceiver(benchmark::State& state) {
    Stream();
    Scene scene;
    LoopbackPeer peer;
    int64_t count = 0;
    NetworkManager::SetEventReceiver([&](const NetEvent& e) {
        if (e.key == 42 && e.payload.size() == 96) ++count;
    });
    for (auto _ : state) {
        count = 0;
        std::thread server = peer.ServeOnce();
        scene.network->SendConnect("127.0.0.1", peer.port(), "");
        const bool ok = RunUntilDelivered([&] { return count; });
        scene.network->CloseSocket();
        server.join();
        if (!ok) state.SkipWithError("frames missing");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Stream().size()));
}
BENCHMARK(FramesToCppReceiver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The baseline: the same bytes from the same kind of peer, read by a plain blocking recv loop.
void RawRecvLoop(benchmark::State& state) {
    Stream();
    LoopbackPeer peer;
    for (auto _ : state) {
        std::thread server = peer.ServeOnce();
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(peer.port()));
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        char buffer[8192];
        size_t total = 0;
        while (total < Stream().size()) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
            benchmark::DoNotOptimize(buffer);
        }
        close(fd);
        server.join();
        if (total != Stream().size()) state.SkipWithError("bytes missing");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Stream().size()));
}
BENCHMARK(RawRecvLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

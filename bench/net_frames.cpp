// One million 100-byte RC4-ciphered frames from a loopback peer: received by the socket client,
// cut into frames, deciphered, queued and delivered to the scripts' "OnGeneralMsgCallBack" (a Lua
// handler that counts), against two baselines on the same bytes: a plain recv loop (the floor) and
// a hand-written one-thread loop that reads, cuts and deciphers every frame the protocol's way. A
// third run delivers to a C++ receiver instead of Lua, to show where the time goes.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// A connected blocking socket to the peer, with no-delay as the client sets it.
int ConnectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// Both baselines read as much per call as the socket client does.
constexpr size_t kReadSize = 64 * 1024;

// The floor: the same bytes from the same kind of peer, read by a plain blocking recv loop.
void RawRecvLoop(benchmark::State& state) {
    Stream();
    LoopbackPeer peer;
    std::vector<char> buffer(kReadSize);
    for (auto _ : state) {
        std::thread server = peer.ServeOnce();
        const int fd = ConnectTo(peer.port());
        size_t total = 0;
        while (total < Stream().size()) {
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
        close(fd);
        server.join();
        if (total != Stream().size()) state.SkipWithError("bytes missing");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Stream().size()));
}
BENCHMARK(RawRecvLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// RC4 written out here, as the protocol has it: every body from a fresh copy of the keyed state.
struct PlainRC4 {
    uint8_t box[256];
    explicit PlainRC4(const std::string& key) {
        for (int i = 0; i < 256; ++i) box[i] = static_cast<uint8_t>(i);
        uint8_t j = 0;
        for (int i = 0; i < 256; ++i) {
            j = static_cast<uint8_t>(j + box[i] + static_cast<uint8_t>(key[i % key.size()]));
            std::swap(box[i], box[j]);
        }
    }
    void Decipher(uint8_t* data, size_t size) const {
        uint8_t s[256];
        std::memcpy(s, box, sizeof s);
        uint8_t i = 0, j = 0;
        for (size_t n = 0; n < size; ++n) {
            i = static_cast<uint8_t>(i + 1);
            j = static_cast<uint8_t>(j + s[i]);
            std::swap(s[i], s[j]);
            data[n] ^= s[static_cast<uint8_t>(s[i] + s[j])];
        }
    }
};

// The fair baseline: one thread that reads, cuts each frame off its length field, deciphers its
// body and counts it as the receivers do (message id 42, a 96-byte payload).
void ReadCutDecipherLoop(benchmark::State& state) {
    Stream();
    LoopbackPeer peer;
    const PlainRC4 rc4(kKey);
    // Unread bytes stay at the front; each read appends after them (a body is at most 65535).
    std::vector<uint8_t> pending(kReadSize + 65536 + 2);
    int64_t count = 0;
    for (auto _ : state) {
        count = 0;
        std::thread server = peer.ServeOnce();
        const int fd = ConnectTo(peer.port());
        size_t had = 0;
        while (count < kFrames) {
            const ssize_t n = recv(fd, pending.data() + had, kReadSize, 0);
            if (n <= 0) break;
            const size_t end = had + static_cast<size_t>(n);
            size_t pos = 0;
            while (end - pos > 2) {
                const size_t length = pending[pos] | (pending[pos + 1] << 8);
                if (length == 0) {
                    pos += 2;
                    continue;
                }
                if (end - pos - 2 < length) break;
                uint8_t* body = pending.data() + pos + 2;
                pos += 2 + length;
                rc4.Decipher(body, length);
                benchmark::DoNotOptimize(body);
                benchmark::ClobberMemory();
                const int msgId = body[0] | (body[1] << 8);
                if (msgId == 42 && length - 2 == 96) ++count;
            }
            std::memmove(pending.data(), pending.data() + pos, end - pos);
            had = end - pos;
        }
        close(fd);
        server.join();
        if (count != kFrames) state.SkipWithError("frames missing");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Stream().size()));
}
BENCHMARK(ReadCutDecipherLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

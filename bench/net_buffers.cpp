// The scripts' ByteBuffer: a Lua script writes 1,000,000 mixed values (bytes, shorts, ints, longs,
// floats, doubles, length-prefixed and plain strings) and reads them back, against a plain C++
// loop laying out and reading the same bytes over a byte vector.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "platform/engine/Console.h"
#include "platform/lua/State.h"

namespace {

constexpr int kRounds = 125000;  // eight values a round

constexpr const char* kScript = R"(
local ByteBuffer = Com.Vossa.Framework.Utils.ByteBuffer
function RoundTrip(rounds)
  local w = ByteBuffer.New()
  for i = 1, rounds do
    w:WriteByte(i % 256) w:WriteShort(i % 30000) w:WriteInt(i) w:WriteLong(i * 3)
    w:WriteFloat(0.5) w:WriteDouble(i * 0.25) w:WriteBaseString("abc") w:WriteString("xy")
  end
  local r = ByteBuffer.New(w:ToBytes())
  local sum = 0
  for i = 1, rounds do
    sum = sum + r:ReadByte() + r:ReadShort() + r:ReadInt() + r:ReadLong() + r:ReadFloat() + r:ReadDouble()
    sum = sum + #r:ReadBaseString() + r:ReadShort()  -- "xy" read back as its two bytes
  end
  return sum
end
)";

void ScriptByteBuffer(benchmark::State& state) {
    engine::Console::SetEcho(false);
    lua::State lua;
    lua.DoString(kScript);
    const engine::Variant rounds(static_cast<int64_t>(kRounds));
    double sum = 0;
    for (auto _ : state) {
        auto r = lua.CallFunction("RoundTrip", {&rounds, 1});
        sum = r && !r->empty() ? (*r)[0].ToNumber() : -1;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["checksum"] = sum;
    state.SetItemsProcessed(state.iterations() * kRounds * 8);
}
BENCHMARK(ScriptByteBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class T>
void Put(std::vector<uint8_t>& out, T v, bool big) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof v);
    if (big == (std::endian::native == std::endian::little)) std::reverse(b, b + sizeof b);
    out.insert(out.end(), b, b + sizeof b);
}
template <class T>
T Get(const std::vector<uint8_t>& in, size_t& at, bool big) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, in.data() + at, sizeof b);
    at += sizeof b;
    if (big == (std::endian::native == std::endian::little)) std::reverse(b, b + sizeof b);
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

void PlainByteVector(benchmark::State& state) {
    double sum = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        for (int i = 1; i <= kRounds; ++i) {
            out.push_back(static_cast<uint8_t>(i % 256));
            Put<int16_t>(out, static_cast<int16_t>(i % 30000), false);
            Put<int32_t>(out, i, false);
            Put<int64_t>(out, int64_t{i} * 3, false);
            Put<float>(out, 0.5f, true);
            Put<double>(out, i * 0.25, true);
            out.push_back(3);
            out.insert(out.end(), {'a', 'b', 'c'});
            out.insert(out.end(), {'x', 'y'});
        }
        const std::vector<uint8_t> in(out);  // the read side works on its own copy, as the script's does
        size_t at = 0;
        sum = 0;
        for (int i = 1; i <= kRounds; ++i) {
            sum += in[at++];
            sum += Get<int16_t>(in, at, false) + Get<int32_t>(in, at, false) + static_cast<double>(Get<int64_t>(in, at, false));
            sum += Get<float>(in, at, true) + Get<double>(in, at, true);
            const size_t n = in[at++];
            sum += static_cast<double>(std::string(reinterpret_cast<const char*>(in.data() + at), n).size());
            at += n;
            sum += Get<int16_t>(in, at, false);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["checksum"] = sum;
    state.SetItemsProcessed(state.iterations() * kRounds * 8);
}
BENCHMARK(PlainByteVector)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

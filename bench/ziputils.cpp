// The zip toolkit against the zip tools on one ~1 GB folder of 20,000 files, made under the build
// folder for the run and removed after it: ZipUtils::ZipEx against `zip -qr` (both deflate at
// level 6), then ZipUtils::UnzipFile of our archive against `unzip -qo` of the same archive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "core/Debugger.h"
#include "core/ZipUtils.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::ZipUtils;

const fs::path kWork = fs::path(VOSSA_BENCH_BINARY_DIR) / "bench-ziputils";
const fs::path kTree = kWork / "tree";
const fs::path kOurs = kWork / "ours.zip";
const fs::path kTheirs = kWork / "theirs.zip";

// 100 folders of 200 files, 10 to 90 KB each: half random bytes (like compressed assets), half text
// that deflates well.
void MakeTree() {
    std::mt19937_64 rng(20);
    std::uniform_int_distribution<int> sizes(10'000, 90'000);
    const std::string line = "local item = { id = 1042, name = 'resource', weight = 0.25, tags = { 'ui', 'atlas' } }\n";
    std::string text;
    while (text.size() < 90'000) text += line;
    std::vector<char> data(90'000);
    for (int d = 0; d < 100; ++d) {
        char folderName[32];
        std::snprintf(folderName, sizeof folderName, "bundle%03d", d);
        const fs::path folder = kTree / folderName / "assets";
        fs::create_directories(folder);
        for (int f = 0; f < 200; ++f) {
            const int size = sizes(rng);
            const int half = size / 2;
            for (int i = 0; i < half; i += 8) {
                const std::uint64_t r = rng();
                std::memcpy(data.data() + i, &r, std::min(8, half - i));
            }
            char fileName[32];
            std::snprintf(fileName, sizeof fileName, "file%03d.bytes", f);
            std::ofstream out(folder / fileName, std::ios::binary);
            out.write(data.data(), half);
            out.write(text.data(), size - half);
        }
    }
}

void Fresh(benchmark::State& state, const fs::path& p) {
    state.PauseTiming();
    fs::remove_all(p);
    state.ResumeTiming();
}

void BM_ZipUtilsZip(benchmark::State& state) {
    for (auto _ : state) {
        Fresh(state, kOurs);
        if (!ZipUtils::ZipEx(kTree.string(), kOurs.string(), {})) state.SkipWithError("ZipEx failed");
    }
    state.counters["archive_mb"] = static_cast<double>(fs::file_size(kOurs)) / 1e6;
}
BENCHMARK(BM_ZipUtilsZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ZipTool(benchmark::State& state) {
    const std::string command = "cd '" + kTree.string() + "' && zip -qr '" + kTheirs.string() + "' .";
    for (auto _ : state) {
        Fresh(state, kTheirs);
        if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
    }
    state.counters["archive_mb"] = static_cast<double>(fs::file_size(kTheirs)) / 1e6;
}
BENCHMARK(BM_ZipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ZipUtilsUnzip(benchmark::State& state) {
    const fs::path out = kWork / "out-ours";
    for (auto _ : state) {
        Fresh(state, out);
        if (!ZipUtils::UnzipFile(kOurs.string(), out.string())) state.SkipWithError("UnzipFile failed");
    }
    fs::remove_all(out);
}
BENCHMARK(BM_ZipUtilsUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_UnzipTool(benchmark::State& state) {
    const fs::path out = kWork / "out-theirs";
    const std::string command = "unzip -qo '" + kOurs.string() + "' -d '" + out.string() + "'";
    for (auto _ : state) {
        Fresh(state, out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    fs::remove_all(out);
}
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The toolkit's two always-printed lines per extraction stay; the rest is quiet.
    Debugger::SetGameManagerExists(true);
    fs::remove_all(kWork);
    MakeTree();
    std::system(("sync -f '" + kWork.string() + "'").c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(kWork);
    return 0;
}

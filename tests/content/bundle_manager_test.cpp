// The bundle loader: reference counts through manifest dependencies, synchronous and asynchronous
// loads meeting each other, the end of a load that fails, and callbacks that change the loader.
#include <sstream>

#include "content/ContentFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "support/ConsoleCapture.h"

namespace {

using Manifest = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A small script of loader operations, separated by ";":
//   load P | async P | unload P | close P (UnloadAssetBundle) | unused (UnloadUnusedAssets) | step
// then the counts every named bundle must have (absent: 0) and the bundles that keep a record.
struct RefCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // Each bundle with its direct dependencies; the loader follows the indirect ones itself.
    Manifest manifest;
    const char* ops;
    std::map<std::string, int> counts;
    std::vector<std::string> records;
};

class BundleRefs : public ContentTest, public ::testing::WithParamInterface<RefCase> {};

// Writes a file for each bundle in the manifest, plays the operations, then compares counts and
// records. An unknown verb fails the test, so a typing error in the table cannot pass as a step
// that does nothing.
TEST_P(BundleRefs, CountsFollowTheLoads) {
    const RefCase& c = GetParam();
    std::vector<std::string> all;
    for (const auto& [name, deps] : c.manifest) {
        WriteBundle(name);
        all.push_back(name);
    }
    // Has to be on disk before Bundles() is first called, because that call initialises the
    // managers.
    WriteManifest(c.manifest);
    BundleManager& bm = Bundles();
    std::stringstream ops(c.ops);
    std::string op;
    // Splitting "load a; unused" gives "load a" and " unused". The extraction below skips the
    // leading space, and a verb without a path leaves `path` empty.
    while (std::getline(ops, op, ';')) {
        std::stringstream words(op);
        std::string verb, path;
        words >> verb >> path;
        if (verb == "load") bm.LoadAsset(path);
        else if (verb == "async") bm.LoadAssetAsync(path, {});
        else if (verb == "unload") bm.UnLoadAsset(path);
        else if (verb == "close") bm.UnloadAssetBundle(path);
        else if (verb == "unused") bm.UnloadUnusedAssets();
        else if (verb == "step") engine::Engine::Step();
        else FAIL() << "unknown operation " << op;
    }
    // Goes over the whole manifest, not just the expected counts, so a reference left on a bundle
    // the case does not mention is caught too.
    for (const auto& path : all) {
        SCOPED_TRACE(path);
        auto want = c.counts.find(path);
        EXPECT_EQ(bm.RefCount(path), want == c.counts.end() ? 0 : want->second);
        const bool recorded = std::find(c.records.begin(), c.records.end(), path) != c.records.end();
        EXPECT_EQ(bm.GetAsset(path) != nullptr, recorded);
    }
    // The total also catches a record kept under a name outside the manifest, such as "A" beside
    // "a".
    EXPECT_EQ(bm.loadedAssetCount(), static_cast<int>(c.records.size()));
}

const Manifest kChain{{"a", {"b"}}, {"b", {}}};
// d is reached through both b and c, and each path takes a reference: one load of a gives d 2, a
// second gives 4.
const Manifest kDiamond{{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}};

// In DependencyLoadingDuringASyncLoad, "async b" puts b at 1, "load a" raises it to 2 with a at 1,
// and "unload a" takes one from each, so b stays at 1 with its record. In
// LoadWhileLoadingTakesNothing, "async a" has already taken the references, so the "load a" that
// meets it adds none, and the following case shows that a single unload then frees both bundles.
INSTANTIATE_TEST_SUITE_P(
    Table, BundleRefs,
    ::testing::Values(
        RefCase{"ChainLoadsTheDependencyFirst", kChain, "load a", {{"a", 1}, {"b", 1}}, {"a", "b"}},
        RefCase{"ChainLoadedTwice", kChain, "load a; load a", {{"a", 2}, {"b", 2}}, {"a", "b"}},
        RefCase{"ChainUnloadedTwiceIsGone", kChain, "load a; load a; unload a; unload a", {}, {}},
        RefCase{"DiamondCountsTheSharedBundleTwice", kDiamond, "load a", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}}, {"a", "b", "c", "d"}},
        RefCase{"DiamondUnloadedOnceIsGone", kDiamond, "load a; unload a", {}, {}},
        RefCase{"LetterCaseNamesOneBundle", kChain, "load A; load a; unload A", {{"a", 1}, {"b", 1}}, {"a", "b"}},
        RefCase{"LoadWhileLoadingTakesNothing", kChain, "async a; load a; step; step; step", {{"a", 1}, {"b", 1}}, {"a", "b"}},
        RefCase{"LoadWhileLoadingThenUnloadFrees", kChain, "async a; load a; step; step; step; unload a", {}, {}},
        // A synchronous load that meets its dependency loading takes that dependency's reference, so
        // giving it back leaves the asynchronous holder's.
        RefCase{"DependencyLoadingDuringASyncLoad", kChain, "async b; load a; step; step; step; unload a", {{"b", 1}}, {"b"}},
        // Unloading what was never loaded gives back nothing, not another holder's dependency.
        RefCase{"UnloadOfUnloadedLeavesDependencies", kChain, "load b; unload a", {{"b", 1}}, {"b"}},
        RefCase{"ClosedFileThenUnloadToZero", kChain, "load a; close a; unload a", {}, {}},
        RefCase{"AsyncOfLoadedCountsLikeSync", kDiamond, "load a; async a; step", {{"a", 2}, {"b", 2}, {"c", 2}, {"d", 4}},
                {"a", "b", "c", "d"}},
        RefCase{"AsyncDiamondUnloadedOnceIsGone", kDiamond, "async a; step; step; step; unload a", {}, {}},
        RefCase{"UnusedKeepsCountedBundles", kChain, "load a; unused", {{"a", 1}, {"b", 1}}, {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, AnUnloadedMainAssetDiesWithItsLastReference) {
    WriteBundle("ui/panel.txt", "P");
    WriteManifest({{"ui/panel.txt", {}}});
    BundleManager& bm = Bundles();
    // This Ref does not keep the asset alive: it turns false once the loader destroys the object,
    // which the checks below rely on.
    engine::Ref<engine::Object> asset(bm.LoadAsset("ui/panel.txt"));
    bm.LoadAsset("ui/panel.txt");
    // Closes only the bundle's file. The two references and the loaded asset stay, so it takes two
    // unloads to reach 0.
    bm.UnloadAssetBundle("ui/panel.txt");
    EXPECT_FALSE(bm.IsAssetBundleLoaded("ui/panel.txt"));
    bm.UnLoadAsset("ui/panel.txt");
    EXPECT_TRUE(asset) << "one reference is left";
    bm.UnLoadAsset("ui/panel.txt");
    EXPECT_FALSE(asset);
    EXPECT_EQ(bm.loadedAssetCount(), 0);
}

TEST_F(ContentTest, AsyncLoadsAnswerOnceEachWithTheAssetOrNull) {
    WriteBundle("a");
    WriteBundle("b");
    // "gone" and "lua/x.lua.bytes" are listed but never written, so they are known bundles whose
    // load fails; "unknown" is not listed at all. These take different paths: an unlisted name is
    // answered at once, a missing file only after some frames.
    WriteManifest({{"a", {"b"}}, {"b", {}}, {"gone", {}}, {"lua/x.lua.bytes", {}}, {"needs_gone", {"lua/x.lua.bytes"}}});
    WriteBundle("needs_gone");
    BundleManager& bm = Bundles();
    testsupport::ConsoleCapture console;
    std::map<std::string, std::vector<bool>> heard;  // path -> asset was not null, per answer
    // `path` is captured by value because the callback outlives the call to `listen`; `heard` is
    // captured by reference and must outlive the loads.
    auto listen = [&](const std::string& path) { return [&heard, path](engine::Object* o) { heard[path].push_back(o != nullptr); }; };

    bm.LoadAssetAsync("a", listen("a"));
    bm.LoadAssetAsync("a", listen("a"));  // queued on the running load
    // Must come before the first heard[...] lookup, since operator[] inserts an empty entry and
    // the map would no longer be empty.
    EXPECT_TRUE(heard.empty()) << "a load in progress answers later";
    bm.LoadAssetAsync("unknown", listen("unknown"));
    EXPECT_EQ(heard["unknown"], std::vector<bool>{false}) << "not a known bundle: null at once";
    EXPECT_TRUE(console.Contains("AssetBundle not exists: unknown"));
    bm.LoadAssetAsync("gone", listen("gone"));                     // known, file missing
    bm.LoadAssetAsync("needs_gone", listen("needs_gone"));         // its dependency cannot be read at all
    for (int i = 0; i < 5; ++i) engine::Engine::Step();
    EXPECT_EQ(heard["a"], (std::vector<bool>{true, true}));
    EXPECT_EQ(heard["gone"], std::vector<bool>{false});
    EXPECT_EQ(heard["needs_gone"], std::vector<bool>{true}) << "a dependency whose read failed does not hold it forever";
    // A failed read must also end the loading state, or later requests for this bundle would queue
    // on a load that never finishes.
    EXPECT_FALSE(bm.isLoading("lua/x.lua.bytes"));
    EXPECT_TRUE(console.Contains("lua/x.lua.bytes, OnLoadFinished"));

    bm.LoadAssetAsync("a", listen("a"));
    // No frame is stepped between the request and this check, so the third answer can only have
    // come from inside the call.
    EXPECT_EQ(heard["a"].size(), 3u) << "a loaded bundle answers before the call returns";
}

// The first answer unloads and requests the same bundle again while the second is still waiting;
// the second then clears the loader and starts over. The loader must not lose its place in the
// list of callbacks while they change it.
TEST_F(ContentTest, CallbacksMayLoadUnloadAndClear) {
    WriteBundle("a");
    WriteBundle("b");
    WriteManifest({{"a", {}}, {"b", {}}});
    BundleManager& bm = Bundles();
    std::vector<std::string> calls;
    bm.LoadAssetAsync("a", [&](engine::Object* o) {
        calls.push_back("first");
        bm.UnLoadAsset("a");                 // its own reference
        // Queued behind the second callback, whose Clear drops it, so neither of its two strings
        // may appear in `calls`.
        bm.LoadAssetAsync("a", [&](engine::Object* again) { calls.push_back(again ? "queued meanwhile" : "queued null"); });
        bm.LoadAsset("b");
    });
    bm.LoadAssetAsync("a", [&](engine::Object*) {
        calls.push_back("second");
        bm.Clear();
        bm.LoadAssetAsync("a", [&](engine::Object* o) { calls.push_back(o ? "fresh" : "fresh null"); });
    });
    for (int i = 0; i < 6; ++i) engine::Engine::Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "fresh"}));
    // Only the load started after Clear still counts; the references taken before it are gone.
    EXPECT_EQ(bm.RefCount("a"), 1);
    EXPECT_EQ(bm.RefCount("b"), 0) << "cleared";
}

TEST_F(ContentTest, AManifestWithACycleIsRefusedAndLoadsStillEnd) {
    WriteBundle("a");
    WriteBundle("b");
    WriteManifest({{"a", {"b"}}, {"b", {"a"}}});
    // Created before Bundles(), because the error is printed while the manager initialises.
    testsupport::ConsoleCapture console;
    BundleManager& bm = Bundles();
    EXPECT_TRUE(console.Contains("Loading Asset Bundle Error"));
    EXPECT_TRUE(console.Contains("cycle"));
    // The cycle costs the whole manifest, not just one edge, so a is unknown although its file
    // exists. Loading it still works from the file alone, and b's count of 0 shows that no
    // dependency was followed.
    EXPECT_FALSE(bm.IsKnownBundle("a"));
    EXPECT_NE(bm.LoadAsset("a"), nullptr) << "outside the manifest a bundle loads without dependencies";
    EXPECT_EQ(bm.RefCount("b"), 0);
}

TEST_F(ContentTest, ADependencyChainDeeperThanTheStackLoadsAndUnloads) {
    // Hostile content: each bundle needs the next, 150,000 deep, all listed and none on disk.
    constexpr int kDepth = 150000;
    Manifest chain;
    // c0 needs c1, c1 needs c2, and so on; c149999 is last and needs nothing. Loading and
    // unloading must walk this without one nested call per bundle.
    for (int i = 0; i < kDepth; ++i)
        chain.emplace_back("c" + std::to_string(i), i + 1 < kDepth ? std::vector<std::string>{"c" + std::to_string(i + 1)} : std::vector<std::string>{});
    WriteManifest(chain);
    const std::string top = "c0", bottom = "c" + std::to_string(kDepth - 1);
    testsupport::ConsoleCapture quiet;  // two lines per missing file
    BundleManager& bm = Bundles();

    // The result is null because no file exists, yet every bundle in the chain keeps a record and
    // its reference. A failed load therefore has to be given back with UnLoadAsset like a
    // successful one.
    EXPECT_EQ(bm.LoadAsset(top), nullptr);
    EXPECT_EQ(bm.loadedAssetCount(), kDepth);
    EXPECT_EQ(bm.RefCount(bottom), 1);
    // Finished means that no load is running any more, not that the asset was found.
    EXPECT_TRUE(bm.isAssetLoadFinished(top));
    bm.LoadAsset(top);  // already loaded: one more reference all the way down
    EXPECT_EQ(bm.RefCount(top), 2);
    EXPECT_EQ(bm.RefCount(bottom), 2);
    bm.UnLoadAsset(top);
    EXPECT_EQ(bm.RefCount(bottom), 1);
    bm.UnLoadAsset(top);
    EXPECT_EQ(bm.RefCount(bottom), 0);
    EXPECT_EQ(bm.loadedAssetCount(), 0);

    // An asynchronous load starts every bundle of the chain before it returns.
    bool answered = false;
    EXPECT_TRUE(bm.LoadAssetAsync(top, [&](engine::Object*) { answered = true; }));
    // Checked before any frame is stepped: the far end of the chain is already loading and holds
    // its reference.
    EXPECT_TRUE(bm.isLoading(bottom));
    EXPECT_EQ(bm.RefCount(top), 1);
    EXPECT_EQ(bm.RefCount(bottom), 1);
    bm.Clear();
    EXPECT_EQ(bm.loadedAssetCount(), 0);
    // Clear drops the running load without calling back, not even with null, so a caller that
    // clears must not wait for an answer.
    EXPECT_FALSE(answered);
}

TEST_F(ContentTest, PrintLoadedAssetBundleListsOpenFilesOnly) {
    WriteBundle("a");
    WriteBundle("b");
    WriteManifest({{"a", {}}, {"b", {}}});
    BundleManager& bm = Bundles();
    bm.LoadAsset("a");
    bm.LoadAsset("b");
    // b keeps its record and its reference but its file is closed, so the listing counts 1 and
    // names only a.
    bm.UnloadAssetBundle("b");
    // Capturing starts after the loads, so that only the listing itself is searched.
    testsupport::ConsoleCapture console;
    bm.printLoadedAssetBundle();
    EXPECT_TRUE(console.Contains("---------- LoadedAssetBundle count:1\na\n"));
}

}  // namespace

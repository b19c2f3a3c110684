/*
 * Builds asset bundles in memory from files or text, opens them through the engine to prove that
 * they load, and puts them on disk by a rename. Pack, Encrypt and AppPacker check a bundle before
 * its target is touched; Manifest, FileList and FileSign read the written file back afterwards.
 * PackApp and PackUpdate share one route: AppPacker writes each bundle and records its path, the
 * manifest is made from those paths, then the file list hashes the finished tree and the signature
 * is taken from the list unless a text is given. That order matters, since each step reads what
 * earlier ones left.
 */
#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "content/BundleUtils.h"
#include "content/ContentSettings.h"
#include "content/EncryptedBundleTrailer.h"
#include "core/MD5Helper.h"
#include "core/PlatformPlugin.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"

namespace bundletool {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Com::Vossa::Framework::Manager::EncryptedBundleTrailer;
namespace Settings = Com::Vossa::Framework::Manager::ContentSettings;

namespace {

// Part of the temporary file's name in WriteFile. FileList skips paths holding it, so what an
// interrupted run left behind does not get listed.
constexpr const char* kTempMarker = ".bundletool-tmp";

Bytes ReadFile(const fs::path& file) {
    std::error_code ec;
    // With the error_code overload a missing path, a folder and a path that cannot be examined all
    // end in this ToolError instead of a filesystem_error.
    if (!fs::is_regular_file(file, ec)) throw ToolError("no such file: " + file.string());
    std::ifstream in(file, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError("cannot read " + file.string());
    return bytes;
}

// Whole or not at all: a temporary file beside the target, renamed over it.
void WriteFile(const fs::path& file, const Bytes& bytes) {
    std::error_code ec;
    // A failure here is not tested: without the folder the temporary file cannot be opened, and
    // the stream check below reports that.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // The process id keeps two runs that write the same target apart. The file lies in the
    // target's own folder because a rename replaces in one step only within a file system.
    const fs::path temp = file.string() + kTempMarker + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushed before the test, so that an error in writing the last buffered bytes shows in
        // the stream's state. The block then closes the file ahead of the rename.
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            throw ToolError("cannot write " + file.string());
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw ToolError("cannot write " + file.string() + ": " + ec.message());
    }
}

// Opens the bundle as the engine will and loads every asset; throws when any step fails.
void CheckBundle(const Bytes& bytes, const std::string& what) {
    std::string why;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, &why);
    if (!bundle) throw ToolError(what + " does not read back: " + why);
    std::string warnings;
    // While the assets load, console lines are gathered as the reason for a failure. The sink
    // holds a reference to the local string, so it must be removed before this function returns.
    const int sink = engine::Console::AddSink([&warnings](engine::LogType, std::string_view line) {
        warnings += (warnings.empty() ? "" : "; ") + std::string(line);
    });
    const auto names = bundle->GetAllAssetNames();
    const auto loaded = bundle->LoadAllAssets();
    engine::Console::RemoveSink(sink);
    // Fewer loaded assets than names means that at least one did not load. The result is kept in a
    // bool so that the bundle can be unloaded before either outcome.
    const bool complete = loaded.size() == names.size();
    bundle->Unload(true);
    if (!complete) throw ToolError(what + ": an asset does not load back: " + warnings);
}

// The kind by suffix, whatever its case: "Icon.PNG" is a Texture. An unknown suffix is no error
// but gives Text, and a sprite is never chosen here, so it has to be asked for as KIND:NAME=FILE.
engine::AssetKind KindOfName(const std::string& name) {
    const std::string lower = engine::bundle::Lower(name);
    auto ends = [&](const char* suffix) { return lower.ends_with(suffix); };
    if (ends(".png")) return engine::AssetKind::Texture;
    if (ends(".prefab")) return engine::AssetKind::Prefab;
    if (ends(".ttf") || ends(".otf")) return engine::AssetKind::Font;
    if (ends(".shadervariants")) return engine::AssetKind::ShaderVariants;
    if (ends(".shader")) return engine::AssetKind::Shader;
    if (ends(".wav")) return engine::AssetKind::AudioClip;
    return engine::AssetKind::Text;
}

// Turns one argument into one or more inputs. The '=' is looked for first, so a path that holds
// one is taken as NAME=FILE even if such a file or folder exists; then comes the folder test, and
// the rest is read as a single file.
void AddInput(std::vector<engine::bundle::Input>& assets, const std::string& arg) {
    if (const auto eq = arg.find('='); eq != std::string::npos) {
        // Split at the first '=' and then at the first ':' of the name:
        // "sprite:ui/a.png=img/b.png" gives the kind "sprite", the name "ui/a.png" and the file
        // "img/b.png".
        std::string name = arg.substr(0, eq);
        const std::string file = arg.substr(eq + 1);
        std::optional<engine::AssetKind> kind;
        if (const auto colon = name.find(':'); colon != std::string::npos) {
            kind = engine::AssetKindFromName(name.substr(0, colon));
            if (!kind) throw ToolError("unknown asset kind '" + name.substr(0, colon) + "' in " + arg);
            name = name.substr(colon + 1);
        }
        if (name.empty()) throw ToolError("no asset name in " + arg);
        const engine::AssetKind k = kind.value_or(KindOfName(name));
        // A manifest's data has to pass AssetBundleManifest::Parse, which the manifest command
        // calls and this route does not.
        if (k == engine::AssetKind::Manifest) throw ToolError("manifests are made by the manifest command");
        assets.push_back({name, k, ReadFile(file)});
        return;
    }
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
        std::vector<fs::path> files;
        // On an error increment sets ec and ends the walk, so ec is looked at again after the
        // loop; otherwise a half-read folder would pass as a whole one.
        for (fs::recursive_directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
        if (ec) throw ToolError("cannot list " + arg + ": " + ec.message());
        // Directory iteration has no fixed order; sorting gives the assets the same order on each
        // run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            // The name keeps the folders below the argument, with '/' between them: for the
            // argument "art", the file "art/ui/a.png" becomes "ui/a.png".
            const std::string name = f.lexically_relative(arg).generic_string();
            assets.push_back({name, KindOfName(name), ReadFile(f)});
        }
        return;
    }
    // A file given alone loses its folders: "art/ui/a.png" becomes "a.png".
    const std::string name = fs::path(arg).filename().string();
    assets.push_back({name, KindOfName(name), ReadFile(arg)});
}

// The text goes in byte for byte with no newline or terminator added, which lets FileSign compare
// it exactly with what ReadBackText returns.
Bytes TextBundle(const std::string& name, const std::string& text) {
    return engine::bundle::Write({{name, engine::AssetKind::Text, Bytes(text.begin(), text.end())}});
}

std::string ReadBackText(const Bytes& bytes, const std::string& name) {
    std::string why;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, &why);
    if (!bundle) throw ToolError(name + " does not read back: " + why);
    auto* asset = bundle->LoadAsset<engine::TextAsset>(name);
    // Copied out before Unload(true), after which the asset must not be touched. Whether it was
    // found is kept apart from the text, because an empty text is a valid result.
    std::string text = asset ? asset->text() : std::string();
    const bool found = asset != nullptr;
    bundle->Unload(true);
    if (!found) throw ToolError(name + " reads back without its text asset");
    return text;
}

// The seed is not the cipher key itself: GetDllVersion derives the key from its bytes. Encipher
// picks the seed by path, and a bundle enciphered under one seed's key has to be deciphered under
// the same one.
Bytes Key(bool script) {
    const std::string_view seed = script ? Settings::kLuaKeySeed : Settings::kBundleKeySeed;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    return PlatformPlugin::GetDllVersion(bytes, static_cast<int>(bytes.size()));
}

// The enciphered form of a plain bundle, checked back through the loader's steps: trailer,
// decipher, the same bundle.
Bytes Encipher(const Bytes& plain, const std::string& bundlePath, const std::string& what) {
    // Lower-cased before anything is decided, so "Lua/Game/Main.lua.bytes" counts as a script and
    // its trailer carries "main.lua.bytes".
    const std::string path = engine::bundle::Lower(bundlePath);
    const bool script = path.starts_with("lua/");
    // The folder needs a slash on both sides: "i6/card_h/a.bytes" is accepted, "card_h/a.bytes" is
    // not.
    if (!script && path.find("/card_h/") == std::string::npos)
        throw ToolError("only bundle paths beginning lua/ or holding /card_h/ are read enciphered, not " + bundlePath);
    const auto slash = path.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path that ends in '/' leaves an empty name and is refused here, before any work is done.
    if (fileName.empty() || fileName.size() > 255) throw ToolError("the file name of " + bundlePath + " must have 1 to 255 bytes");

    // Checked before enciphering, so that a bad input is reported under the input's name and not
    // as a cipher failure.
    CheckBundle(plain, what);
    const Bytes key = Key(script);
    Bytes cipher = PlatformPlugin::BlowfishEncrypt(key, static_cast<int>(key.size()), plain, static_cast<int>(plain.size()),
                                                   PlatformPlugin::BlowfishMode::CBC);
    // Append extends the cipher text in place. From here on the buffer is payload plus trailer,
    // and payloadLength, read back below, says where the payload ends.
    EncryptedBundleTrailer::Append(cipher, fileName, Settings::kTrailerNameXor);

    const auto trailer = EncryptedBundleTrailer::Read(cipher, fileName, Settings::kTrailerNameXor);
    if (trailer.status != EncryptedBundleTrailer::Status::Enciphered) throw ToolError(bundlePath + ": the trailer does not read back");
    // Only the payload is deciphered; the trailer's bytes are not cipher text and would spoil the
    // result.
    const Bytes back = PlatformPlugin::BlowfishDecrypt(key, static_cast<int>(key.size()), std::span(cipher).first(trailer.payloadLength),
                                                       static_cast<int>(trailer.payloadLength), PlatformPlugin::BlowfishMode::CBC);
    // The deciphered bytes may be longer than the bundle, as a block cipher fills its last block:
    // if 20 bytes come back as 24, the last four must be zero. The size is tested first so that
    // std::equal cannot run past the end of the shorter buffer.
    if (back.size() < plain.size() || !std::equal(plain.begin(), plain.end(), back.begin()) ||
        !std::all_of(back.begin() + static_cast<std::ptrdiff_t>(plain.size()), back.end(), [](std::uint8_t b) { return b == 0; }))
        throw ToolError(bundlePath + ": deciphering does not give the bundle back");
    // The engine gets the deciphered bytes with their zero tail, which shows that a bundle with
    // such padding still opens.
    CheckBundle(back, bundlePath);
    return cipher;
}

// The files below a folder, relative and sorted; none when the folder is missing.
std::vector<std::string> FilesBelow(const fs::path& folder, std::string_view suffix = {}) {
    std::vector<std::string> files;
    std::error_code ec;
    // Lets an app leave out Lua, Content or another of the source folders: the packing step then
    // has nothing to do.
    if (!fs::is_directory(folder, ec)) return files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = it->path().lexically_relative(folder).generic_string();
        // The default empty suffix matches every name. The comparison minds case, unlike
        // KindOfName.
        if (rel.ends_with(suffix)) files.push_back(std::move(rel));
    }
    if (ec) throw ToolError("cannot list " + folder.string() + ": " + ec.message());
    // Sorted so that the bundles are written, and named in the manifest, in the same order on each
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

// "lua/game/main.lua.bytes" gives "main.lua.bytes"; a path without a slash comes back whole.
// AppPacker names a bundle's single asset this way, which makes it the bundle's main asset.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes one bundle of the app's content and remembers its path for the manifest.
class AppPacker {
public:
    AppPacker(fs::path app, fs::path out) : app_(std::move(app)), out_(std::move(out)) {}

    // Lua/<path>.lua: lua/<path, lower case>.lua.bytes, enciphered under the script key.
    void Scripts() {
        for (const auto& rel : FilesBelow(app_ / "Lua", ".lua")) {
            // Only the bundle path is lower-cased: "Lua/Game/Main.lua" is read under its own
            // spelling and becomes "lua/game/main.lua.bytes".
            const std::string path = engine::bundle::Lower("lua/" + rel + ".bytes");
            const Bytes plain = Bundle(FileNameOf(path), engine::AssetKind::Text, app_ / "Lua" / rel);
            Put(path, Encipher(plain, path, (app_ / "Lua" / rel).string()));
        }
    }
    // Resources/Prefabs/<path>: the bundle the UI loads for "Prefabs/<path>", on the device folder.
    void Templates() {
        for (const auto& rel : FilesBelow(app_ / "Resources" / "Prefabs", ".prefab")) {
            // ResPath puts the path on the device folder, and lower-casing comes last so that it
            // covers the whole result. The asset is named from this final path, not from the
            // source file.
            const std::string path = engine::bundle::Lower(Com::Vossa::Framework::Utils::BundleUtils::ResPath("Prefabs/" + rel));
            Put(path, Bundle(FileNameOf(path), engine::AssetKind::Prefab, app_ / "Resources" / "Prefabs" / rel));
        }
    }
    // FOLDER/<path>: <path, lower case>.bytes, one asset of the file's kind (Content/, Update/).
    void Plain(const fs::path& folder) {
        for (const auto& rel : FilesBelow(folder)) {
            const std::string path = engine::bundle::Lower(rel + ".bytes");
            // The kind must come from rel: "Art/Logo.png" is written as "art/logo.png.bytes", and
            // by that name KindOfName would call it Text instead of Texture.
            Put(path, Bundle(FileNameOf(path), KindOfName(rel), folder / rel));
        }
    }
    // The manifest of the bundles written so far.
    void WriteManifest() {
        // An app without any bundles gets no manifest, and one already in the folder is left
        // alone. No dependency lists are added to the paths.
        if (!paths_.empty()) Manifest((out_ / "StreamingAssets").string(), paths_);
    }
    void Finish(const ListOptions& list) {
        // The list has to be on disk before SignatureOf hashes it. Neither file lists itself, as
        // FileList leaves out both names at the top of the tree.
        FileList((out_ / "filelist").string(), out_.string(), list.flags);
        FileSign((out_ / "filesign").string(), list.sign.empty() ? SignatureOf((out_ / "filelist").string()) : list.sign);
    }

private:
    static Bytes Bundle(const std::string& asset, engine::AssetKind kind, const fs::path& file) {
        Bytes bytes;
        try {
            bytes = engine::bundle::Write({{asset, kind, ReadFile(file)}});
        } catch (const std::invalid_argument& e) {
            // Write reports unusable input as invalid_argument; it is rethrown with the source
            // file's path, as an app has many files and the reason alone would not tell which.
            throw ToolError(file.string() + ": " + e.what());
        }
        CheckBundle(bytes, file.string());
        return bytes;
    }
    void Put(const std::string& path, const Bytes& bytes) {
        WriteFile(out_ / path, bytes);
        // Recorded only after the write has succeeded, so the manifest does not name a bundle that
        // failed.
        paths_.push_back(path);
    }

    fs::path app_;
    fs::path out_;
    // Bundle paths in the order written. WriteManifest takes what is here at the time of its call,
    // so anything put later stays out of the manifest.
    std::vector<std::string> paths_;
};

void PackAppInto(const std::string& app, const std::string& out, const ListOptions& list, bool update) {
    std::error_code ec;
    if (!fs::is_directory(app, ec)) throw ToolError("no such app folder: " + app);
    AppPacker packer(app, out);
    packer.Scripts();
    packer.Templates();
    packer.Plain(fs::path(app) / "Content");
    // An update's own files are read by their paths; the manifest stays the app's, so an update
    // that adds files leaves the built-in manifest as it was.
    packer.WriteManifest();
    // Update/a.txt and Content/a.txt both become "a.txt.bytes"; the one from Update is written
    // later and replaces the other.
    if (update) packer.Plain(fs::path(app) / "Update");
    // Must come last, as it hashes the files as they then stand; a bundle written after it would
    // be missing from the list or have a stale MD5.
    packer.Finish(list);
}

}  // namespace

// Puts all inputs, in argument order, into a single bundle.
void Pack(const std::string& out, const std::vector<std::string>& inputs) {
    std::vector<engine::bundle::Input> assets;
    for (const auto& arg : inputs) AddInput(assets, arg);
    Bytes bytes;
    try {
        bytes = engine::bundle::Write(assets);
    } catch (const std::invalid_argument& e) {
        throw ToolError(e.what());
    }
    // Checked in memory first, so a bundle that does not load never replaces an existing target;
    // the second check covers the bytes that reached the disk.
    CheckBundle(bytes, out);
    WriteFile(out, bytes);
    CheckBundle(ReadFile(out), out);
}

void Manifest(const std::string& out, const std::vector<std::string>& bundles) {
    // Made an array explicitly, here and for the dependencies, so that an empty one is written as
    // [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& arg : bundles) {
        const auto eq = arg.find('=');
        // Without a '=' eq is npos, and substr then takes the whole argument as the name.
        const std::string name = engine::bundle::Lower(arg.substr(0, eq));
        nlohmann::ordered_json deps = nlohmann::ordered_json::array();
        if (eq != std::string::npos) {
            std::string rest = arg.substr(eq + 1);
            std::size_t start = 0;
            // "UI/Main=Common,,Font" gives the dependencies "common" and "font"; the empty piece
            // is dropped. After the last piece start is one past the size, which ends the loop.
            while (start <= rest.size()) {
                auto comma = rest.find(',', start);
                if (comma == std::string::npos) comma = rest.size();
                const std::string dep = rest.substr(start, comma - start);
                if (!dep.empty()) deps.push_back(engine::bundle::Lower(dep));
                start = comma + 1;
            }
        }
        list.push_back({{"name", name}, {"dependencies", deps}});
    }
    const std::string json = nlohmann::ordered_json{{"bundles", list}}.dump();
    const Bytes data(json.begin(), json.end());
    std::string why;
    // Parsed before anything is written, so a refused manifest leaves the old file in place.
    if (!engine::AssetBundleManifest::Parse(data, &why)) throw ToolError("manifest refused: " + why);
    const Bytes bytes = engine::bundle::Write({{"AssetBundleManifest", engine::AssetKind::Manifest, data}});
    WriteFile(out, bytes);
    CheckBundle(ReadFile(out), out);
}

void Encrypt(const std::string& in, const std::string& out, const std::string& bundlePath) {
    const Bytes cipher = Encipher(ReadFile(in), bundlePath, in);
    WriteFile(out, cipher);
    // Encipher has already proved that the content deciphers and loads, so comparing bytes is
    // enough here.
    if (ReadFile(out) != cipher) throw ToolError(out + ": the enciphered bundle does not read back");
}

void FileList(const std::string& out, const std::string& root, const std::vector<std::string>& flagArgs) {
    std::map<std::string, int> flags;
    for (const auto& arg : flagArgs) {
        const auto eq = arg.find('=');
        if (eq == std::string::npos) throw ToolError("a flag is PATH=FLAG, not " + arg);
        try {
            // A path given twice keeps its last flag. A value that is no number or does not fit an
            // int makes stoi throw, and both end in the ToolError below.
            flags[arg.substr(0, eq)] = std::stoi(arg.substr(eq + 1));
        } catch (const std::exception&) {
            throw ToolError("the flag of " + arg + " is no number");
        }
    }
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw ToolError("no such folder: " + root);
    std::vector<std::string> paths;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string rel = it->path().lexically_relative(root).generic_string();
        // rel is the whole path below the root, so only the top-level files are left out;
        // "sub/filelist" is listed.
        if (rel == "filelist" || rel == "filesign" || rel.find(kTempMarker) != std::string::npos) continue;
        paths.push_back(rel);
    }
    if (ec) throw ToolError("cannot list " + root + ": " + ec.message());
    // Insertion order is kept in the JSON, so sorting here gives an unchanged tree the same text
    // each time.
    std::sort(paths.begin(), paths.end());
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (const auto& rel : paths) {
        const Bytes bytes = ReadFile(fs::path(root) / rel);
        nlohmann::ordered_json entry = {Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(bytes), bytes.size()};
        if (auto f = flags.find(rel); f != flags.end()) {
            entry.push_back(f->second);
            // Used flags are taken out of the map, so whatever is left after the loop names no
            // listed file and is refused.
            flags.erase(f);
        }
        list[rel] = entry;
    }
    if (!flags.empty()) throw ToolError("a flag names a file that is not below " + root + ": " + flags.begin()->first);
    const std::string json = list.dump();
    WriteFile(out, TextBundle("filelist", json));
    if (nlohmann::json::parse(ReadBackText(ReadFile(out), "filelist"), nullptr, false) != nlohmann::json::parse(json))
        throw ToolError(out + ": the file list does not read back");
}

void FileSign(const std::string& out, const std::string& text) {
    WriteFile(out, TextBundle("filesign", text));
    if (ReadBackText(ReadFile(out), "filesign") != text) throw ToolError(out + ": the signature does not read back");
}

// Hashes the file as it lies on disk. For a file list that is the whole bundle, not the JSON text
// inside it.
std::string SignatureOf(const std::string& file) { return Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(ReadFile(file)); }

void PackApp(const std::string& app, const std::string& out, const ListOptions& list) { PackAppInto(app, out, list, false); }
void PackUpdate(const std::string& app, const std::string& out, const ListOptions& list) { PackAppInto(app, out, list, true); }

}  // namespace bundletool

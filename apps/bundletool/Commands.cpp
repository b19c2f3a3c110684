#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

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

constexpr const char* kTempMarker = ".bundletool-tmp";

Bytes ReadFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw ToolError("no such file: " + file.string());
    std::ifstream in(file, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError("cannot read " + file.string());
    return bytes;
}

// Whole or not at all: a temporary file beside the target, renamed over it.
void WriteFile(const fs::path& file, const Bytes& bytes) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + kTempMarker + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
    const int sink = engine::Console::AddSink([&warnings](engine::LogType, std::string_view line) {
        warnings += (warnings.empty() ? "" : "; ") + std::string(line);
    });
    const auto names = bundle->GetAllAssetNames();
    const auto loaded = bundle->LoadAllAssets();
    engine::Console::RemoveSink(sink);
    const bool complete = loaded.size() == names.size();
    bundle->Unload(true);
    if (!complete) throw ToolError(what + ": an asset does not load back: " + warnings);
}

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

void AddInput(std::vector<engine::bundle::Input>& assets, const std::string& arg) {
    if (const auto eq = arg.find('='); eq != std::string::npos) {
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
        if (k == engine::AssetKind::Manifest) throw ToolError("manifests are made by the manifest command");
        assets.push_back({name, k, ReadFile(file)});
        return;
    }
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
        if (ec) throw ToolError("cannot list " + arg + ": " + ec.message());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const std::string name = f.lexically_relative(arg).generic_string();
            assets.push_back({name, KindOfName(name), ReadFile(f)});
        }
        return;
    }
    const std::string name = fs::path(arg).filename().string();
    assets.push_back({name, KindOfName(name), ReadFile(arg)});
}

Bytes TextBundle(const std::string& name, const std::string& text) {
    return engine::bundle::Write({{name, engine::AssetKind::Text, Bytes(text.begin(), text.end())}});
}

std::string ReadBackText(const Bytes& bytes, const std::string& name) {
    std::string why;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, &why);
    if (!bundle) throw ToolError(name + " does not read back: " + why);
    auto* asset = bundle->LoadAsset<engine::TextAsset>(name);
    std::string text = asset ? asset->text() : std::string();
    const bool found = asset != nullptr;
    bundle->Unload(true);
    if (!found) throw ToolError(name + " reads back without its text asset");
    return text;
}

Bytes Key(bool script) {
    const std::string_view seed = script ? Settings::kLuaKeySeed : Settings::kBundleKeySeed;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    return PlatformPlugin::GetDllVersion(bytes, static_cast<int>(bytes.size()));
}

}  // namespace

void Pack(const std::string& out, const std::vector<std::string>& inputs) {
    std::vector<engine::bundle::Input> assets;
    for (const auto& arg : inputs) AddInput(assets, arg);
    Bytes bytes;
    try {
        bytes = engine::bundle::Write(assets);
    } catch (const std::invalid_argument& e) {
        throw ToolError(e.what());
    }
    CheckBundle(bytes, out);
    WriteFile(out, bytes);
    CheckBundle(ReadFile(out), out);
}

void Manifest(const std::string& out, const std::vector<std::string>& bundles) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& arg : bundles) {
        const auto eq = arg.find('=');
        const std::string name = engine::bundle::Lower(arg.substr(0, eq));
        nlohmann::ordered_json deps = nlohmann::ordered_json::array();
        if (eq != std::string::npos) {
            std::string rest = arg.substr(eq + 1);
            std::size_t start = 0;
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
    if (!engine::AssetBundleManifest::Parse(data, &why)) throw ToolError("manifest refused: " + why);
    const Bytes bytes = engine::bundle::Write({{"AssetBundleManifest", engine::AssetKind::Manifest, data}});
    WriteFile(out, bytes);
    CheckBundle(ReadFile(out), out);
}

void Encrypt(const std::string& in, const std::string& out, const std::string& bundlePath) {
    const std::string path = engine::bundle::Lower(bundlePath);
    const bool script = path.starts_with("lua/");
    if (!script && path.find("/card_h/") == std::string::npos)
        throw ToolError("only bundle paths beginning lua/ or holding /card_h/ are read enciphered, not " + bundlePath);
    const auto slash = path.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (fileName.empty() || fileName.size() > 255) throw ToolError("the file name of " + bundlePath + " must have 1 to 255 bytes");

    const Bytes plain = ReadFile(in);
    CheckBundle(plain, in);
    const Bytes key = Key(script);
    Bytes cipher = PlatformPlugin::BlowfishEncrypt(key, static_cast<int>(key.size()), plain, static_cast<int>(plain.size()),
                                                   PlatformPlugin::BlowfishMode::CBC);
    EncryptedBundleTrailer::Append(cipher, fileName, Settings::kTrailerNameXor);
    WriteFile(out, cipher);

    // Back through the loader's steps: trailer, decipher, the same bundle.
    const Bytes written = ReadFile(out);
    const auto trailer = EncryptedBundleTrailer::Read(written, fileName, Settings::kTrailerNameXor);
    if (trailer.status != EncryptedBundleTrailer::Status::Enciphered) throw ToolError(out + ": the trailer does not read back");
    const Bytes back = PlatformPlugin::BlowfishDecrypt(key, static_cast<int>(key.size()), std::span(written).first(trailer.payloadLength),
                                                       static_cast<int>(trailer.payloadLength), PlatformPlugin::BlowfishMode::CBC);
    if (back.size() < plain.size() || !std::equal(plain.begin(), plain.end(), back.begin()) ||
        !std::all_of(back.begin() + static_cast<std::ptrdiff_t>(plain.size()), back.end(), [](std::uint8_t b) { return b == 0; }))
        throw ToolError(out + ": deciphering does not give the bundle back");
    CheckBundle(back, out);
}

void FileList(const std::string& out, const std::string& root, const std::vector<std::string>& flagArgs) {
    std::map<std::string, int> flags;
    for (const auto& arg : flagArgs) {
        const auto eq = arg.find('=');
        if (eq == std::string::npos) throw ToolError("a flag is PATH=FLAG, not " + arg);
        try {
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
        if (rel == "filelist" || rel == "filesign" || rel.find(kTempMarker) != std::string::npos) continue;
        paths.push_back(rel);
    }
    if (ec) throw ToolError("cannot list " + root + ": " + ec.message());
    std::sort(paths.begin(), paths.end());
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (const auto& rel : paths) {
        const Bytes bytes = ReadFile(fs::path(root) / rel);
        nlohmann::ordered_json entry = {Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(bytes), bytes.size()};
        if (auto f = flags.find(rel); f != flags.end()) {
            entry.push_back(f->second);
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

std::string SignatureOf(const std::string& file) { return Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(ReadFile(file)); }

}  // namespace bundletool

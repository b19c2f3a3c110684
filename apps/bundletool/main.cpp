// bundletool: builds the app's content files (see kUsage).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "platform/engine/Console.h"

namespace {

// Goes to standard output when asked for and to standard error after a mistake. The argument
// checks in main and AppOptions have to agree with it.
constexpr const char* kUsage =
    "usage: bundletool COMMAND ARGS...\n"
    "\n"
    "Builds asset bundles and the files around them. Every command writes its output whole,\n"
    "reads it back and checks it; on any failure it prints one error line and exits with 1.\n"
    "\n"
    "  pack OUT INPUT...\n"
    "      A bundle of assets. An INPUT is a folder (every file below it, named by its path\n"
    "      relative to the folder), a file (named by its file name) or [KIND:]NAME=FILE (named\n"
    "      NAME). The kind comes from the name unless given: .png texture, .prefab prefab\n"
    "      (a JSON object tree), .ttf/.otf font, .shader shader, .shadervariants shadervariants\n"
    "      (JSON {\"shaders\": [...]}), .wav audio, anything else text. Kinds: text texture sprite\n"
    "      prefab font shader shadervariants audio. A bundle's main asset is the one named like\n"
    "      the file name part of its bundle path.\n"
    "\n"
    "  manifest OUT BUNDLE[=DEP,DEP...]...\n"
    "      The manifest bundle (write it as StreamingAssets, or StreamingAssets_<language tag>):\n"
    "      the asset \"AssetBundleManifest\" listing each bundle path (lower-cased) with its direct\n"
    "      dependencies in order. Dependencies must be listed bundles; cycles are refused.\n"
    "\n"
    "  encrypt IN OUT BUNDLEPATH\n"
    "      The enciphered form of the bundle file IN for the bundle path BUNDLEPATH: Blowfish CBC\n"
    "      through mylib under the script key (paths beginning lua/) or the general key (others,\n"
    "      e.g. .../card_h/...), followed by the trailer with the path's lower-cased file name.\n"
    "      The keys are the build's settings (VOSSA_LUA_KEY_SEED, VOSSA_BUNDLE_KEY_SEED,\n"
    "      VOSSA_REQ_ALERT_ERROR, MYLIB_BLOWFISH_IV, VOSSA_TRAILER_NAME_XOR).\n"
    "\n"
    "  filelist OUT ROOT [PATH=FLAG...]\n"
    "      The hot update's file list: a bundle holding the text asset \"filelist\", a JSON object\n"
    "      {path: [md5, size]} of every file below ROOT (paths relative to ROOT, \"/\"-separated;\n"
    "      the files named filelist and filesign at its top excluded). PATH=FLAG adds the flag as a\n"
    "      third element (1 downloaded on demand, 2 in the package).\n"
    "\n"
    "  filesign OUT --text TEXT\n"
    "  filesign OUT --of FILE\n"
    "      The hot update's signature: a bundle holding the text asset \"filesign\": TEXT, or the\n"
    "      MD5 of FILE (normally the file list).\n"
    "\n"
    "  app APP [--out DIR] [--flag PATH=FLAG]... [--sign TEXT]\n"
    "      Packs the app folder APP into DIR (default APP/StreamingAssets), the folder the player\n"
    "      reads built-in content from (player run APP --packed DIR):\n"
    "        Lua/<path>.lua            lua/<path, lower case>.lua.bytes, enciphered (encrypt)\n"
    "        Resources/Prefabs/<path>  i6/prefabs/<path, lower case>, the template bundles\n"
    "        Content/<path>            <path, lower case>.bytes, e.g. the shader list\n"
    "                                  Content/common/Shaders/shaderlist.txt\n"
    "        StreamingAssets           the manifest of those bundles\n"
    "        filelist, filesign        the file list of everything below DIR and its signature\n"
    "      Files already in DIR stay and are listed. --flag and --sign as for filelist and\n"
    "      filesign --text.\n"
    "\n"
    "  update APP DIR [--flag PATH=FLAG]... [--sign TEXT]\n"
    "      A hot update's content tree for a content server: what app packs, plus each file\n"
    "      of APP/Update/<path> as the bundle <path, lower case>.bytes (not in the manifest; read\n"
    "      by path), with the file list and signature. Serve DIR as it is; the scripts set its\n"
    "      URL as UpdateManager's UpdateUri.\n"
    "\n"
    "  zippack SOURCE DIR [--whole] [--tag T]\n"
    "      A zip pack of every file below SOURCE, with its fingerprint file, where the pack\n"
    "      flows fetch them: DIR/android/small_android[_T].zip and small_androidzip[_T].md5 (the\n"
    "      first-run pack), or android[_T].zip and androidzip[_T].md5 with --whole.\n"
    "\n"
    "  --help\n"
    "      This text.\n";

// [--out DIR] [--flag PATH=FLAG]... [--sign TEXT]; false (and the reason) on anything else.
bool AppOptions(const std::vector<std::string>& args, std::size_t from, bool withOut, std::string& out,
                bundletool::ListOptions& list, std::string& why) {
    // Starts behind the command's fixed arguments: 1 for app, which has APP, and 2 for update,
    // which has APP and DIR.
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        // update passes withOut as false because its folder is a fixed argument, so "--out" is an
        // unknown argument there.
        const bool known = a == "--flag" || a == "--sign" || (withOut && a == "--out");
        if (!known) {
            why = "unknown argument '" + a + "'";
            return false;
        }
        if (i + 1 >= args.size()) {
            why = a + " needs a value";
            return false;
        }
        // Takes the next argument as the value whatever it looks like: "--sign --flag" sets the
        // signature text to "--flag".
        const std::string& v = args[++i];
        // out keeps the caller's default when "--out" is absent. A repeated "--out" or "--sign"
        // keeps the last value, while flags add up. The form PATH=FLAG is not tested here but in
        // FileList, after the bundles are written.
        if (a == "--out") out = v;
        else if (a == "--flag") list.flags.push_back(v);
        else list.sign = v;
    }
    return true;
}

// Returns the exit code for a mistake in the command line, so that callers can end with it
// directly. 2 sets it apart from 1, which means that a command was started and failed.
int Usage(const std::string& why) {
    std::cerr << "bundletool: " << why << "\n\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before any command runs. The console lines that matter to a user come back through the
    // sink in CheckBundle, inside the one error line.
    engine::Console::SetEcho(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    const std::string command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    // The arguments without the command's name. Each branch tests the size before it uses an
    // index, so rest[0] is not read from an empty list.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (command == "pack") {
            if (rest.size() < 2) return Usage("pack needs OUT and at least one INPUT");
            bundletool::Pack(rest[0], {rest.begin() + 1, rest.end()});
        } else if (command == "manifest") {
            // OUT alone is enough: the list of bundles passed on is then empty.
            if (rest.empty()) return Usage("manifest needs OUT");
            bundletool::Manifest(rest[0], {rest.begin() + 1, rest.end()});
        } else if (command == "encrypt") {
            if (rest.size() != 3) return Usage("encrypt needs IN, OUT and BUNDLEPATH");
            bundletool::Encrypt(rest[0], rest[1], rest[2]);
        } else if (command == "filelist") {
            if (rest.size() < 2) return Usage("filelist needs OUT and ROOT");
            // With just OUT and ROOT the range is empty, which means no flags.
            bundletool::FileList(rest[0], rest[1], {rest.begin() + 2, rest.end()});
        } else if (command == "filesign") {
            // The size comes first in the condition, so rest[1] is looked at only when it exists.
            if (rest.size() != 3 || (rest[1] != "--text" && rest[1] != "--of")) return Usage("filesign needs OUT and --text TEXT or --of FILE");
            // With --of the file is hashed before OUT is opened, so a missing FILE fails without
            // touching an existing signature.
            bundletool::FileSign(rest[0], rest[1] == "--text" ? rest[2] : bundletool::SignatureOf(rest[2]));
        } else if (command == "app" || command == "update") {
            const bool app = command == "app";
            if (rest.size() < (app ? 1u : 2u)) return Usage(app ? "app needs APP" : "update needs APP and DIR");
            // For app this is only the default, which AppOptions may replace; for update it is
            // final. "app demo" writes to "demo/StreamingAssets".
            std::string out = app ? (std::filesystem::path(rest[0]) / "StreamingAssets").string() : rest[1];
            bundletool::ListOptions list;
            std::string why;
            // The options are read in full before packing starts, so a mistyped one does not leave
            // a half-built folder.
            if (!AppOptions(rest, app ? 1 : 2, app, out, list, why)) return Usage(command + ": " + why);
            if (app) bundletool::PackApp(rest[0], out, list);
            else bundletool::PackUpdate(rest[0], out, list);
        } else if (command == "zippack") {
            if (rest.size() < 2) return Usage("zippack needs SOURCE and DIR");
            bool whole = false;
            std::string tag;
            for (std::size_t i = 2; i < rest.size(); ++i) {
                if (rest[i] == "--whole") whole = true;
                else if (rest[i] == "--tag" && i + 1 < rest.size()) tag = rest[++i];
                else return Usage("zippack: unknown argument '" + rest[i] + "'");
            }
            bundletool::ZipPack(rest[0], rest[1], whole, tag);
        } else {
            return Usage("unknown command '" + command + "'");
        }
    } catch (const std::exception& e) {
        // Catches more than ToolError: the filesystem calls in ZipPack and the JSON library throw
        // their own exceptions, and these too become one line and exit code 1.
        std::cerr << "bundletool: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

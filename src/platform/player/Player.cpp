/*
 * Turns a command line into one headless run of an app folder and an exit status. Parse fills an
 * Options, and RunPlayer checks the folders, resets the engine, runs the start hooks, loads the
 * scene and then hands control to the engine's real-time loop; a failure before the loop ends with
 * status 2. Scripted taps and typing travel as a component on an extra object, which acts from
 * inside the frames. The signal handler and the loop share one atomic flag. A console sink counts
 * lines from the engine reset on, for the closing summary and --strict.
 */
#include "platform/player/Player.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/toolkit/UICamera.h"
#include "platform/uikit/Widgets.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Parse does not read this text, so an option added or changed there has to be changed here by
// hand as well.
constexpr const char* kUsage =
    "usage: player run APP [--packed DIR] [--data DIR] [--frames N | --seconds S] [--editor] [--strict]\n"
    "                      [--tap NAME@FRAME]... [--type NAME=TEXT@FRAME]...\n"
    "       player api [--json]\n"
    "       player --help\n"
    "\n"
    "Runs the app in folder APP headless: loads APP/scene.json, runs frames in real time at the\n"
    "app's target frame rate and, at the last frame, quits the app the engine's way.\n"
    "\n"
    "  --packed DIR   the folder of the app's packed built-in content, as `bundletool app APP\n"
    "                 --out DIR` writes it; default APP/StreamingAssets\n"
    "  --data DIR     the app's persistent data folder (created when missing); default\n"
    "                 $XDG_DATA_HOME/vossa/<name of APP>, or ~/.local/share/vossa/<name of APP>\n"
    "  --frames N     run N frames, then quit\n"
    "  --seconds S    run for S seconds of real time, then quit\n"
    "                 (neither: run until the app quits, or SIGINT / SIGTERM)\n"
    "  --editor       run as inside the editor (the platform is the editor, not android)\n"
    "  --tap NAME@FRAME\n"
    "                 at frame FRAME (1 is the first), press and release the UI camera's touch\n"
    "                 on the active object NAME (a name or an \"a/b\" path); repeatable\n"
    "  --type NAME=TEXT@FRAME\n"
    "                 at frame FRAME, press the text input NAME of the built-in UI kit and type\n"
    "                 TEXT into it (the text is never printed); repeatable\n"
    "  --strict       end with status 1 when the run logged an error line or the start-up did\n"
    "                 not reach the end of the scripts' start\n"
    "\n"
    "`player api` prints every class, member, enum and global the scripts can reach (Markdown;\n"
    "--json for tools).\n"
    "\n"
    "A run ends with one line: \"player: N frames, E errors, W warnings\" (error and warning\n"
    "lines logged). A scene without a \"GameManager\" object runs, with a warning that nothing\n"
    "starts; a missing boot script Lua/sys/Init.lua is one error line.\n"
    "\n"
    "Exit status: 0 after a run; 1 after a run that --strict fails; 2 for bad usage, a missing\n"
    "app or packed folder, a missing or malformed scene.json, or a bad host.json.\n";

// A global because a signal handler gets no context argument. OnStopSignal does nothing but set
// it, which keeps the handler within what a signal may interrupt, and the frame loop gets its
// address through RealTimeLimits.
std::atomic<bool> stopRequested{false};

// The error and warning lines logged while it lives, for the summary line.
class LineCount {
public:
    // The sink captures this, so the object must stay where it is and outlive the registration:
    // the destructor removes the sink, and copying is deleted.
    LineCount() {
        sink_ = Console::AddSink([this](LogType type, std::string_view) {
            // Every type other than Warning and Log counts as an error.
            if (type == LogType::Warning) ++warnings;
            else if (type != LogType::Log) ++errors;
        });
    }
    ~LineCount() { Console::RemoveSink(sink_); }
    LineCount(const LineCount&) = delete;
    LineCount& operator=(const LineCount&) = delete;

    std::atomic<int> errors{0};
    std::atomic<int> warnings{0};

private:
    int sink_;
};

extern "C" void OnStopSignal(int) { stopRequested.store(true); }

struct Options {
    std::string app;
    std::string data;
    std::string packed;
    // With both limits empty the run lasts until the app quits or a signal comes. Parse refuses a
    // command line that sets both.
    std::optional<int> frames;
    std::optional<double> seconds;
    bool editor = false;
    bool strict = false;
    std::vector<std::pair<std::string, int>> taps;  // (object, frame)
    struct Typing {
        std::string object, text;
        int frame;
    };
    std::vector<Typing> typing;
};

// Presses the named objects at their frames, from its Update.
class TapDriver : public Component {
public:
    std::vector<std::pair<std::string, int>> taps;
    std::vector<Options::Typing> typing;
    // An entry acts in an Update whose frame count equals its own, so one set beyond the end of
    // the run does nothing. Within a frame typing goes before taps, and each list keeps its
    // command-line order.
    void Update() override {
        for (const auto& t : typing) {
            if (t.frame != Time::frameCount()) continue;
            GameObject* go = GameObject::Find(t.object);
            // The click has to come first, to select the input that Type then writes to. A missing
            // object, a refused click and refused typing all end in the same warning. Neither
            // message includes the text, as the usage promises.
            if (go && uikit::EventSystem::Click(*go) && uikit::EventSystem::Type(t.text)) {
                Console::Write(LogType::Log, "player: typed into " + t.object + " at frame " + std::to_string(t.frame));
            } else {
                Console::Write(LogType::Warning, "player: type into " + t.object + " at frame " + std::to_string(t.frame) + ": no such text input");
            }
        }
        for (const auto& [name, frame] : taps) {
            if (frame != Time::frameCount()) continue;
            if (GameObject* go = GameObject::Find(name)) {
                Console::Write(LogType::Log, "player: tap " + name + " at frame " + std::to_string(frame));
                // The built-in kit's widgets take presses through its event system.
                if (go->GetComponent<uikit::Selectable>()) uikit::EventSystem::Click(*go);
                else toolkit::UICamera::Tap(go);
            } else {
                Console::Write(LogType::Warning, "player: tap " + name + " at frame " + std::to_string(frame) + ": no such active object");
            }
        }
    }
};

// Parses `run APP ...`; on failure gives the reason.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string& why) {
    Options o;
    if (args.empty() || args[0] != "run") {
        why = args.empty() ? "no command given" : "unknown command '" + args[0] + "'";
        return std::nullopt;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. A next argument that starts with "--" counts as a missing value: "--data
        // --strict" is an error, not a folder called --strict. The pointer goes into args and
        // stays good throughout.
        auto value = [&](const char* option) -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                why = std::string(option) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--data") {
            const std::string* v = value("--data");
            if (!v) return std::nullopt;
            o.data = *v;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            int n = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // The end test refuses trailing characters as in "10x", and ec catches an empty value
            // and a number too big for int.
            if (ec != std::errc() || end != v->data() + v->size() || n < 1) {
                why = "--frames needs a whole number of frames, at least 1";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            const std::string* v = value("--seconds");
            if (!v) return std::nullopt;
            char* end = nullptr;
            const double s = std::strtod(v->c_str(), &end);
            // Written as !(s > 0) so that NaN is refused too, since it fails every comparison. The
            // upper bound also keeps out infinity.
            if (v->empty() || *end != '\0' || !(s > 0) || s > 1e9) {
                why = "--seconds needs a number of seconds above 0";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--packed") {
            const std::string* v = value("--packed");
            if (!v) return std::nullopt;
            o.packed = *v;
        } else if (a == "--editor") {
            o.editor = true;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a == "--tap") {
            const std::string* v = value("--tap");
            if (!v) return std::nullopt;
            const auto at = v->rfind('@');
            int frame = 0;
            const char* begin = at == std::string::npos ? nullptr : v->data() + at + 1;
            const char* stop = v->data() + v->size();
            // The last @ splits, so "a@b@30" means object a@b at frame 30. The error code need not
            // be read: with no digits or too large a number from_chars leaves frame at 0, which
            // the last test refuses.
            if (!begin || at == 0 || std::from_chars(begin, stop, frame).ptr != stop || frame < 1) {
                why = "--tap needs NAME@FRAME with a frame of at least 1";
                return std::nullopt;
            }
            o.taps.emplace_back(v->substr(0, at), frame);
        } else if (a == "--type") {
            const std::string* v = value("--type");
            if (!v) return std::nullopt;
            const auto eq = v->find('=');
            const auto at = v->rfind('@');
            int frame = 0;
            const char* stop = v->data() + v->size();
            // The first = and the last @ split, so "Box=a=b@c@5" types "a=b@c" into Box at frame
            // 5. An @ that comes only before the = is refused. "Box=@5" is accepted with an empty
            // text.
            if (eq == std::string::npos || eq == 0 || at == std::string::npos || at < eq ||
                std::from_chars(v->data() + at + 1, stop, frame).ptr != stop || frame < 1) {
                why = "--type needs NAME=TEXT@FRAME with a frame of at least 1";
                return std::nullopt;
            }
            o.typing.push_back({v->substr(0, eq), v->substr(eq + 1, at - eq - 1), frame});
        } else if (!a.empty() && a[0] == '-') {
            why = "unknown option '" + a + "'";
            return std::nullopt;
        } else if (o.app.empty()) {
            o.app = a;
        } else {
            why = "more than one app folder given";
            return std::nullopt;
        }
    }
    if (o.app.empty()) {
        why = "no app folder given";
        return std::nullopt;
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (o.frames && o.seconds) {
        why = "--frames and --seconds exclude each other";
        return std::nullopt;
    }
    return o;
}

std::string FolderName(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    // A path that ends in a separator has an empty last part, and its parent carries the name. An
    // app given as "." is already resolved above to its real folder, so it does not end up with
    // the name ".".
    if (!p.has_filename()) p = p.parent_path();
    return p.filename().string();
}

}  // namespace

std::string DefaultDataFolder(const std::string& appFolder) {
    fs::path base;
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        // Empty means that no folder can be derived; RunPlayer then asks for --data and ends with
        // status 2.
        return {};
    }
    return (base / "vossa" / FolderName(appFolder)).string();
}

int RunPlayer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        out << kUsage;
        return 0;
    }
    if (args.size() == 2 && args[0] == "run" && (args[1] == "--help" || args[1] == "-h")) {
        out << kUsage;
        return 0;
    }
    std::string why;
    const auto options = Parse(args, why);
    if (!options) {
        err << "player: " << why << " (player --help shows the usage)\n";
        return 2;
    }
    std::error_code ec;
    if (!fs::exists(options->app, ec)) {
        err << "player: error: app folder '" << options->app << "' does not exist\n";
        return 2;
    }
    if (!fs::is_directory(options->app, ec)) {
        err << "player: error: '" << options->app << "' is not a folder\n";
        return 2;
    }
    const fs::path scene = fs::path(options->app) / "scene.json";
    if (!fs::is_regular_file(scene, ec)) {
        err << "player: error: app folder '" << options->app << "' has no scene.json\n";
        return 2;
    }
    if (!options->packed.empty() && !fs::is_directory(options->packed, ec)) {
        err << "player: error: packed folder '" << options->packed << "' does not exist (bundletool app APP --out DIR makes it)\n";
        return 2;
    }
    const std::string data = options->data.empty() ? DefaultDataFolder(options->app) : options->data;
    if (data.empty()) {
        err << "player: error: no data folder: give --data DIR (HOME is not set)\n";
        return 2;
    }
    // create_directories also returns false when the folder already exists, so ec decides whether
    // it failed.
    if (!fs::create_directories(data, ec) && ec) {
        err << "player: error: cannot create data folder '" << data << "': " << ec.message() << "\n";
        return 2;
    }

    AppSettings settings;
    settings.appFolder = options->app;
    settings.dataFolder = data;
    settings.packedFolder = options->packed;
    settings.platform = options->editor ? PlatformKind::Editor : PlatformKind::Android;
    Engine::Reset(settings);
    // Counting starts before the hooks and the scene load, so their lines are in the summary too.
    // The destructor removes the sink on the early returns as well.
    LineCount lines;
    if (!Engine::RunAppStartHooks(&why)) {
        err << "player: error: " << why << "\n";
        return 2;
    }
    if (!Engine::LoadScene(scene, &why)) {
        err << "player: error: " << why << "\n";
        return 2;
    }

    // This adds one to the warnings and the run goes on; a warning does not by itself fail
    // --strict.
    if (!GameObject::Find("GameManager"))
        Console::Write(LogType::Warning, "player: " + scene.string() +
                                             " has no \"GameManager\" object: the app's start-up and its scripts do not run");

    if (!options->taps.empty() || !options->typing.empty()) {
        GameObject& driver = GameObject::Create("PlayerTapDriver");
        TapDriver* taps = driver.AddComponent<TapDriver>();
        taps->taps = options->taps;
        taps->typing = options->typing;
    }

    // Cleared so that a signal from an earlier call in the same process does not end this run at
    // once. It has to happen before the handlers go in, or a signal arriving in between would be
    // wiped out.
    stopRequested.store(false);
    auto previousInt = std::signal(SIGINT, OnStopSignal);
    auto previousTerm = std::signal(SIGTERM, OnStopSignal);
    RealTimeLimits limits;
    limits.frames = options->frames;
    limits.seconds = options->seconds;
    limits.stopRequested = &stopRequested;
    const int frames = Engine::RunRealTime(limits);
    // The caller's handlers come back once the loop ends, so a later Ctrl-C acts as it did before
    // the call.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);

    std::string summary = "player: " + std::to_string(frames) + " frames, " + std::to_string(lines.errors) + " errors, " +
                          std::to_string(lines.warnings) + " warnings";
    int status = 0;
    if (options->strict) {
        // Logged errors are tested first, so they are the reason given when the scripts did not
        // start either. Without --strict the status stays 0 however many errors were logged.
        const char* failed = lines.errors > 0 ? "an error line was logged"
                             : !Engine::ScriptsStarted() ? "the start-up did not reach the end of the scripts' start"
                                                         : nullptr;
        summary += failed ? std::string("; --strict failed: ") + failed : "; --strict passed";
        status = failed ? 1 : 0;
    }
    out << summary << std::endl;
    return status;
}

}  // namespace engine

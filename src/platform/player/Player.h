#pragma once
// The player's command line, callable from tests as well as from apps/player:
//
//   player run APP [--data DIR] [--frames N | --seconds S] [--editor]
//   player --help
//
// Loads APP/scene.json, runs frames in real time at the target frame rate, and quits the engine's
// way at the last frame (or on SIGINT/SIGTERM, or when the app quits). Exit status 0 on a run,
// 2 on bad usage or a missing/malformed app folder or scene file (one error line on `err`).
#include <ostream>
#include <string>
#include <vector>

namespace engine {

// args excludes the program name. The program has run its set-up first (App::Setup, as
// apps/player does): the scene names registered types and the host hooks into the start.
int RunPlayer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The default data folder of an app: $XDG_DATA_HOME (or ~/.local/share) /vossa/<app folder name>.
std::string DefaultDataFolder(const std::string& appFolder);

}  // namespace engine

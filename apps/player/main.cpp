// The player executable: the program's set-up, then engine::RunPlayer, which tests call too;
// `player api` prints the scripts' reference, which needs every room and so lives here.
#include <iostream>
#include <string>
#include <vector>

#include "app/ScriptApiReference.h"
#include "app/Setup.h"
#include "platform/player/Player.h"

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "api") {
        if (args.size() == 1 || (args.size() == 2 && args[1] == "--json")) {
            std::cout << (args.size() == 1 ? Com::Vossa::Framework::App::ScriptApiMarkdown() : Com::Vossa::Framework::App::ScriptApiJson());
            return 0;
        }
        std::cerr << "player: api takes only --json (player --help shows the usage)\n";
        return 2;
    }
    return engine::RunPlayer(args, std::cout, std::cerr);
}

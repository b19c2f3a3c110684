// The player executable: the program's set-up, then engine::RunPlayer, which tests call too.
#include <iostream>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "platform/player/Player.h"

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    std::vector<std::string> args(argv + 1, argv + argc);
    return engine::RunPlayer(args, std::cout, std::cerr);
}

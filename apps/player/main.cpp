// The player executable; everything it does is engine::RunPlayer, which tests call too.
#include <iostream>
#include <string>
#include <vector>

#include "platform/player/Player.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return engine::RunPlayer(args, std::cout, std::cerr);
}

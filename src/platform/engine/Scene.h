#pragma once
// The scene the engine shows. Every scene built gets a handle of its own (the empty one the engine
// starts with after a reset included); its name is its file's name without extension ("scene" for
// APP/scene.json), and empty for the one the engine starts with. Main thread.
#include <cstdint>
#include <string>

namespace engine {

struct Scene {
    int32_t handle = 0;
    std::string name;
};

class Scenes {
public:
    static Scene active();
};

}  // namespace engine

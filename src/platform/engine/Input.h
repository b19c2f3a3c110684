#pragma once
// Device input the engine reports besides touches: the accelerometer, in g along the device's axes.
// The simulated device sets it; nothing moves it by itself.
#include "platform/engine/Transform.h"

namespace engine {

class Input {
public:
    static Vector3 acceleration();
    static void set_acceleration(Vector3 a);
};

}  // namespace engine

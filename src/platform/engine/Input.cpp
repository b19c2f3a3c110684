#include "platform/engine/Input.h"

namespace engine {

namespace {
Vector3& Accel() {
    static Vector3 a{0, 0, -1};  // lying flat, face up
    return a;
}
}  // namespace

Vector3 Input::acceleration() { return Accel(); }
void Input::set_acceleration(Vector3 a) { Accel() = a; }

}  // namespace engine

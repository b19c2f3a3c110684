#pragma once
// The framework's callback types: how every subsystem hands asynchronous results and delayed work
// around. An empty function means "no callback". Where one of these is expected the binding accepts
// a script function (it becomes a call of that function that discards its results, and a logged
// no-op once its script host is gone); LuaHelper's factories make them explicitly.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
class GameObject;
class Texture2D;
}  // namespace engine

namespace Com::Vossa::Framework {

using Callback = std::function<void()>;
using CallbackInt = std::function<void(int32_t ret)>;
using CallbackFloat = std::function<void(float ret)>;
// The loaded asset; null when the load failed.
using CallbackAsset = std::function<void(engine::Object* obj)>;
using CallbackObject = std::function<void(engine::GameObject* obj)>;
using CallbackTex2D = std::function<void(engine::Texture2D* obj)>;
using CallbackBytes = std::function<void(const std::vector<uint8_t>& bytes)>;
using CallbackString = std::function<void(const std::string& str)>;
// A scene object and an index (a drop, a list item's set-up).
using ObjectDelegate = std::function<void(engine::GameObject* go, int32_t index)>;

}  // namespace Com::Vossa::Framework

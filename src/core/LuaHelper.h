#pragma once
// The scripts' lookups of components by type name, and their factories of framework delegates made
// from script functions. Static; registered for the scripts as Com.Vossa.Framework.Utils.LuaHelper.
//
// Each factory takes a script function and answers a delegate that calls it with the delegate's
// arguments in order and discards its results; nil gives no delegate (an empty function). A
// delegate whose script host is gone does nothing (the binding logs the dropped call).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Variant.h"

namespace engine {
struct TypeInfo;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Utils {

class LuaHelper {
public:
    // The registered type of that full name, or null.
    static const engine::TypeInfo* GetType(const std::string& fullName);
    // Null when the object is null (or destroyed) or has no such component.
    static engine::Component* GetComponent(engine::Ref<engine::GameObject> go, const std::string& typeName);
    // On the object or its active children, depth first; null when no type has that name.
    static engine::Component* GetComponentInChildren(engine::Ref<engine::GameObject> go, const std::string& typeName);
    static std::optional<std::vector<engine::Component*>> GetComponentsInChildren(engine::Ref<engine::GameObject> go,
                                                                                 const std::string& typeName);
    // The object's direct children's transforms, in order (empty for a null object).
    static std::vector<engine::Transform*> GetAllChild(engine::Ref<engine::GameObject> go);

    // --- delegate factories ---
    // A plain action: a failure also logs "lua pcall return error code = N".
    static std::function<void()> Action(engine::FunctionRef fn);
    // The toolkit's delegates, by their arguments (the toolkit's own types are these signatures).
    static std::function<void()> OnFinished(engine::FunctionRef fn);
    static std::function<void(engine::GameObject*)> VoidDelegate(engine::FunctionRef fn);
    static std::function<void()> EventDelegate(engine::FunctionRef fn);
    static std::function<void(engine::GameObject*, bool)> BoolDelegate(engine::FunctionRef fn);
    // The 2-D vector reaches the script as a table {x = .., y = ..}.
    static std::function<void(engine::GameObject*, const engine::Variant&)> VectorDelegate(engine::FunctionRef fn);
    static std::function<void()> OnDragNotification(engine::FunctionRef fn);
    // The framework's callback types.
    static Framework::ObjectDelegate ObjectDelegate(engine::FunctionRef fn);
    static Framework::Callback Callback(engine::FunctionRef fn);
    static Framework::CallbackInt CallbackInt(engine::FunctionRef fn);
    static Framework::CallbackFloat CallbackFloat(engine::FunctionRef fn);
    static Framework::CallbackAsset CallbackAsset(engine::FunctionRef fn);
    static Framework::CallbackObject CallbackObject(engine::FunctionRef fn);
    static Framework::CallbackTex2D CallbackTex2D(engine::FunctionRef fn);
    static Framework::CallbackBytes CallbackBytes(engine::FunctionRef fn);
    static Framework::CallbackString CallbackString(engine::FunctionRef fn);

    static void Bind(engine::TypeBuilder<LuaHelper>& b);
    // What GetType answers, as the scripts see it (Engine.Type): a registered type by its names.
    static void BindType(engine::TypeBuilder<engine::TypeInfo>& b);
};

}  // namespace Com::Vossa::Framework::Utils

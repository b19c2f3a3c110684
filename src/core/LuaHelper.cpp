#include "core/LuaHelper.h"

#include "core/ScriptHost.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"

namespace Com::Vossa::Framework::Utils {

using engine::Component;
using engine::FunctionRef;
using engine::GameObject;
using engine::Ref;
using engine::TypeInfo;

namespace {

// A delegate that calls the script function with its arguments (the binding's own conversion).
template <class... A>
std::function<void(A...)> Delegate(FunctionRef fn) {
    return engine::Conv<std::function<void(A...)>>::FromCallable(std::move(fn));
}

const TypeInfo* ComponentType(const std::string& typeName) {
    const TypeInfo* type = engine::TypeRegistry::Global().Find(typeName);
    return type && type->isInstance ? type : nullptr;
}

}  // namespace

const TypeInfo* LuaHelper::GetType(const std::string& fullName) { return engine::TypeRegistry::Global().FindByFullName(fullName); }

Component* LuaHelper::GetComponent(Ref<GameObject> go, const std::string& typeName) {
    if (!go) return nullptr;
    return go->GetComponent(typeName);
}

Component* LuaHelper::GetComponentInChildren(Ref<GameObject> go, const std::string& typeName) {
    const TypeInfo* type = ComponentType(typeName);
    if (!go || !type) return nullptr;
    for (Component* c : go->GetComponentsInChildren<Component>()) {
        if (type->isInstance(*c)) return c;
    }
    return nullptr;
}

std::optional<std::vector<Component*>> LuaHelper::GetComponentsInChildren(Ref<GameObject> go, const std::string& typeName) {
    const TypeInfo* type = ComponentType(typeName);
    if (!go || !type) return std::nullopt;
    std::vector<Component*> found;
    for (Component* c : go->GetComponentsInChildren<Component>()) {
        if (type->isInstance(*c)) found.push_back(c);
    }
    return found;
}

std::vector<engine::Transform*> LuaHelper::GetAllChild(Ref<GameObject> go) {
    std::vector<engine::Transform*> children;
    if (!go) return children;
    for (const auto& child : go->children()) children.push_back(&child->transform());
    return children;
}

std::function<void()> LuaHelper::Action(FunctionRef fn) {
    if (!fn) return {};
    return [fn = std::move(fn)] { Manager::ScriptHost::CallLogged(fn, {}, "LuaHelper.Action"); };
}

std::function<void()> LuaHelper::OnFinished(FunctionRef fn) { return Delegate<>(std::move(fn)); }
std::function<void(GameObject*)> LuaHelper::VoidDelegate(FunctionRef fn) { return Delegate<GameObject*>(std::move(fn)); }
std::function<void()> LuaHelper::EventDelegate(FunctionRef fn) { return Delegate<>(std::move(fn)); }
std::function<void(GameObject*, bool)> LuaHelper::BoolDelegate(FunctionRef fn) { return Delegate<GameObject*, bool>(std::move(fn)); }
std::function<void(GameObject*, const engine::Variant&)> LuaHelper::VectorDelegate(FunctionRef fn) {
    return Delegate<GameObject*, const engine::Variant&>(std::move(fn));
}
std::function<void()> LuaHelper::OnDragNotification(FunctionRef fn) { return Delegate<>(std::move(fn)); }
Framework::ObjectDelegate LuaHelper::ObjectDelegate(FunctionRef fn) { return Delegate<GameObject*, int32_t>(std::move(fn)); }
Framework::Callback LuaHelper::Callback(FunctionRef fn) { return Delegate<>(std::move(fn)); }
Framework::CallbackInt LuaHelper::CallbackInt(FunctionRef fn) { return Delegate<int32_t>(std::move(fn)); }
Framework::CallbackFloat LuaHelper::CallbackFloat(FunctionRef fn) { return Delegate<float>(std::move(fn)); }
Framework::CallbackAsset LuaHelper::CallbackAsset(FunctionRef fn) { return Delegate<engine::Object*>(std::move(fn)); }
Framework::CallbackObject LuaHelper::CallbackObject(FunctionRef fn) { return Delegate<GameObject*>(std::move(fn)); }
Framework::CallbackTex2D LuaHelper::CallbackTex2D(FunctionRef fn) { return Delegate<engine::Texture2D*>(std::move(fn)); }
Framework::CallbackBytes LuaHelper::CallbackBytes(FunctionRef fn) { return Delegate<const std::vector<uint8_t>&>(std::move(fn)); }
Framework::CallbackString LuaHelper::CallbackString(FunctionRef fn) { return Delegate<const std::string&>(std::move(fn)); }

void LuaHelper::Bind(engine::TypeBuilder<LuaHelper>& b) {
    b.StaticMethod("GetType", &LuaHelper::GetType)
        .StaticMethod("GetComponent", &LuaHelper::GetComponent)
        .StaticMethod("GetComponentInChildren", &LuaHelper::GetComponentInChildren)
        .StaticMethod("GetComponentsInChildren", &LuaHelper::GetComponentsInChildren)
        .StaticMethod("GetAllChild", &LuaHelper::GetAllChild)
        .StaticMethod("Action", &LuaHelper::Action)
        .StaticMethod("OnFinished", &LuaHelper::OnFinished)
        .StaticMethod("VoidDelegate", &LuaHelper::VoidDelegate)
        .StaticMethod("EventDelegate", &LuaHelper::EventDelegate)
        .StaticMethod("BoolDelegate", &LuaHelper::BoolDelegate)
        .StaticMethod("ObjectDelegate", &LuaHelper::ObjectDelegate)
        .StaticMethod("VectorDelegate", &LuaHelper::VectorDelegate)
        .StaticMethod("Callback", &LuaHelper::Callback)
        .StaticMethod("CallbackInt", &LuaHelper::CallbackInt)
        .StaticMethod("CallbackFloat", &LuaHelper::CallbackFloat)
        .StaticMethod("CallbackAsset", &LuaHelper::CallbackAsset)
        .StaticMethod("CallbackObject", &LuaHelper::CallbackObject)
        .StaticMethod("CallbackTex2D", &LuaHelper::CallbackTex2D)
        .StaticMethod("CallbackBytes", &LuaHelper::CallbackBytes)
        .StaticMethod("CallbackString", &LuaHelper::CallbackString)
        .StaticMethod("OnDragNotification", &LuaHelper::OnDragNotification);
}

void LuaHelper::BindType(engine::TypeBuilder<TypeInfo>& b) {
    b.ReadOnly("Name", [](TypeInfo& t) { return t.name; })
        .ReadOnly("FullName", [](TypeInfo& t) { return t.fullName; })
        .ReadOnly("Namespace", [](TypeInfo& t) { return t.ns; });
}

}  // namespace Com::Vossa::Framework::Utils

// The engine's own types in the type registry, and the engine's uses of the registry: components
// and template fields by name, message receivers among registered methods.
#include <stdexcept>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/detail/World.h"

namespace engine {

namespace {

// The members every engine object shares. (engine::Object itself is not registered: scripts only
// ever hold scene objects and components.)
template <class T>
void BindObjectMembers(TypeBuilder<T>& b) {
    // T is deduced from the builder, so GameObject and Component each get these members with their
    // own pointer type.
    b.Method("GetInstanceID", [](T& o) { return o.GetInstanceID(); })
        .StaticMethod("Destroy", [](T* o) { Destroy(o); })
        .StaticMethod("DestroyImmediate", [](T* o) {
            // The call takes a reference, so a null handle from a script has to stop here and does
            // nothing.
            if (o) DestroyImmediate(*o);
        })
        .StaticMethod("DontDestroyOnLoad", [](T* o) {
            if (o) DontDestroyOnLoad(*o);
        });
}

// String arguments arrive as std::string and are handed on from there. GetComponent and
// AddComponent take a type's registered name and give null when no such type is found.
void BindGameObject(TypeBuilder<GameObject>& b) {
    BindObjectMembers(b);
    b.Property("name", [](GameObject& g) { return g.name(); }, [](GameObject& g, std::string name) { g.set_name(std::move(name)); })
        .Property("tag", [](GameObject& g) { return g.tag(); }, [](GameObject& g, std::string tag) { g.set_tag(std::move(tag)); })
        .Property("layer", [](GameObject& g) { return g.layer(); }, [](GameObject& g, int layer) { g.set_layer(layer); })
        .ReadOnly("activeSelf", [](GameObject& g) { return g.activeSelf(); })
        .ReadOnly("activeInHierarchy", [](GameObject& g) { return g.activeInHierarchy(); })
        .ReadOnly("transform", [](GameObject& g) { return &g.transform(); })
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", [](GameObject& g, std::string tag) { return g.CompareTag(tag); })
        .Method("GetComponent", [](GameObject& g, std::string type) { return g.GetComponent(type); })
        .Method("AddComponent", [](GameObject& g, std::string type) { return g.AddComponent(type); })
        .StaticMethod("Create", [](std::string name) { return &GameObject::Create(std::move(name)); })
        .StaticMethod("Find", [](std::string name) { return GameObject::Find(name); })
        .StaticMethod("FindWithTag", [](std::string tag) { return GameObject::FindWithTag(tag); });
}

// The name and tag belong to the object, so here they can be read but not set. GetComponent asks
// the object as well and so finds the components attached beside this one.
void BindComponent(TypeBuilder<Component>& b) {
    BindObjectMembers(b);
    // A component is named after its object.
    b.ReadOnly("name", [](Component& c) { return c.gameObject().name(); })
        .ReadOnly("gameObject", [](Component& c) { return &c.gameObject(); })
        .ReadOnly("transform", [](Component& c) { return &c.transform(); })
        .ReadOnly("tag", [](Component& c) { return c.tag(); })
        .Property("enabled", [](Component& c) { return c.enabled(); }, [](Component& c, bool on) { c.set_enabled(on); })
        .ReadOnly("isActiveAndEnabled", [](Component& c) { return c.isActiveAndEnabled(); })
        .Method("GetComponent", [](Component& c, std::string type) { return c.gameObject().GetComponent(type); })
        .Method("StopAllRoutines", &Component::StopAllRoutines);
}

void BindTransform(TypeBuilder<Transform>& b) {
    // Naming Component as the base ties a transform to the members bound above, so they are not
    // repeated here.
    b.Base<Component>()
        .ReadOnly("parent", [](Transform& t) { return t.parent(); })
        .ReadOnly("childCount", [](Transform& t) { return t.childCount(); })
        .Method("SetParent", &Transform::SetParent)
        .Method("GetChild", &Transform::GetChild)
        .Method("Find", [](Transform& t, std::string path) { return t.Find(path); })
        .Method("SetLocalPosition", [](Transform& t, float x, float y, float z) { t.localPosition = {x, y, z}; })
        .Method("SetLocalScale", [](Transform& t, float x, float y, float z) { t.localScale = {x, y, z}; });
}

}  // namespace

// These objects are built during static initialisation. The strings are the names that lookups
// through the registry use, so changing one breaks whatever refers to the type by its old name.
static const TypeRegistrar<GameObject> gameObjectType("Engine.GameObject", &BindGameObject);
static const TypeRegistrar<Component> componentType("Engine.Component", &BindComponent);
static const TypeRegistrar<Transform> transformType("Engine.Transform", &BindTransform);

namespace detail {

// Attaching is left to the type's own addComponent. The two errors tell a name that isn't
// registered from a type that can't be attached; error may be null and is written only on failure.
Component* AddComponentByName(GameObject& go, std::string_view typeName, std::string* error) {
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    if (!type) {
        if (error) *error = "no type of that name";
        return nullptr;
    }
    if (!type->addComponent) {
        if (error) *error = "not a component type";
        return nullptr;
    }
    return type->addComponent(go);
}

// Goes through the registry, so the field is found by its registered name and not by its C++
// member. A throw from the conversion or the assignment becomes false with the exception's text;
// one not derived from std::exception passes through.
bool SetField(Component& component, const std::string& field, const nlohmann::json& value, std::string* error) {
    try {
        TypeRegistry::SetProperty(MakeObjectRef(&component), field, FromJson(value));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

// Tries to hand a message to a registered method of the component. True means a method was called,
// whatever it returned, since the results are dropped.
bool ReceiveByRegistry(Component& component, const std::string& method, const std::string& arg) {
    const TypeInfo* type = TypeRegistry::Global().TypeOfObject(component);
    // A component whose type isn't registered ends here with a null method and so counts as not
    // receiving.
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m || m->isStatic) return false;
    const ObjectRef self = MakeObjectRef(&component);
    // The message carries exactly one argument, the string, even when it is empty; Choose then
    // decides whether the method can take it.
    const Variant args[] = {Variant(arg)};
    VariantArgs callArgs(args);
    if (!m->Choose(callArgs)) return false;
    VariantResults results;
    // The object is passed as the type that owns the method, which need not be the component's own
    // type.
    m->Call(self.As(m->owner), callArgs, results);
    return true;
}

}  // namespace detail

// A failure is reported as a warning and not thrown, so callers that go on with the result must
// check it for null.
Component* GameObject::AddComponent(std::string_view typeName) {
    std::string why;
    Component* c = detail::AddComponentByName(*this, typeName, &why);
    if (!c) Console::Write(LogType::Warning, "AddComponent '" + std::string(typeName) + "' on '" + name() + "': " + why);
    return c;
}

// An unknown type name gives null without a warning, unlike AddComponent.
Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    if (!type || !type->isInstance) return nullptr;
    for (const auto& c : components_) {
        // The first match in the order of attaching wins: with two components of the type, the
        // earlier one is returned.
        if (type->isInstance(*c)) return c.get();
    }
    return nullptr;
}

}  // namespace engine

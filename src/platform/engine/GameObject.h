#pragma once
// A scene object: name, tag, layer, active flag, its place in the hierarchy, its transform and its
// components. The scene owns root objects, a parent owns its children, an object owns its components;
// code keeps Ref<> handles (see Object.h). Main thread only.
//
// Lookups follow the engine: Find, FindWithTag and FindObjectsOfType see only objects that are active
// in the hierarchy; GetComponent sees every component of the object, disabled ones and ones whose
// destruction is pending until the end of the frame included.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class Transform;
template <class T>
class TypeBuilder;

class GameObject : public Object {
public:
    // A new object, active, under parent (a root when null). Prefer this to constructing one.
    static GameObject& Create(std::string name = "New Game Object", GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    GameObject* parent() const { return parent_; }
    // Keeps the object's own transform values; an object cannot become its own descendant.
    void SetParent(GameObject* parent);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // A descendant by "a/b/c" path of child names (inactive ones included); null when absent.
    GameObject* FindChild(std::string_view path) const;
    GameObject& root();

    // --- components ---
    // Never null.
    template <class T>
        requires std::is_base_of_v<Component, T>
    T* AddComponent();
    // Through the type registry; null (and a warning) for an unknown or non-component type.
    Component* AddComponent(std::string_view typeName);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // By registered type name; a derived type matches its base's name too.
    Component* GetComponent(std::string_view typeName) const;
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named message receiver on every component of this object at once; false when none
    // has it.
    bool SendMessage(const std::string& method, const std::string& arg = {});

    // --- scene-wide lookups ---
    // By name, or by "a/b" path ("/a/b" from a root).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static std::vector<T*> FindObjectsOfType();
    template <class T>
    static T* FindObjectOfType();
    // Root objects of the scene, in creation order.
    static std::vector<GameObject*> Roots();

    bool keepAcrossLoads() const { return keepAcrossLoads_; }

    static void Bind(TypeBuilder<GameObject>& b);

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class ObjectLifetime;
    friend void DontDestroyOnLoad(Object& object);
    friend void Destroy(Object& object);

    explicit GameObject(std::string name);
    Component& Attach(std::unique_ptr<Component> component);
    template <class F>
    void ForEachInHierarchy(bool includeInactive, F&& f) const;
    static std::vector<Component*> ActiveComponents();

    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keepAcrossLoads_ = false;
    bool destroying_ = false;
};

// Destroys an object (with its children and components) or a component at the end of the frame:
// OnDisable and OnDestroy then run, after which every Ref to it tests false. Destroying what is
// already being destroyed does nothing. A transform is destroyed only with its object.
void Destroy(Object& object);
inline void Destroy(Object* object) {
    if (object) Destroy(*object);
}
// At once, callbacks included; for tools and tests.
void DestroyImmediate(Object& object);
// Keeps a root object (with its hierarchy) when a new scene loads.
void DontDestroyOnLoad(Object& object);

// ---- templates ----

template <class T>
    requires std::is_base_of_v<Component, T>
T* GameObject::AddComponent() {
    auto component = std::make_unique<T>();
    // A type that does not override a per-frame callback names Component's own. The object is a T
    // exactly, so T's own callback is the one its table would give.
    if constexpr (std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
        component->update_ = nullptr;
    } else {
        component->update_ = [](Component& c) { static_cast<T&>(c).T::Update(); };
    }
    if constexpr (std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
        component->lateUpdate_ = nullptr;
    } else {
        component->lateUpdate_ = [](Component& c) { static_cast<T&>(c).T::LateUpdate(); };
    }
    return &static_cast<T&>(Attach(std::move(component)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class F>
void GameObject::ForEachInHierarchy(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_) return;
    f(*this);
    for (const auto& child : children_) child->ForEachInHierarchy(includeInactive, f);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachInHierarchy(includeInactive, [&](const GameObject& go) {
        if (!found) found = go.GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachInHierarchy(includeInactive, [&](const GameObject& go) {
        for (T* t : go.GetComponents<T>()) out.push_back(t);
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->parent_) {
        if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType() {
    std::vector<T*> out;
    for (Component* c : ActiveComponents()) {
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::FindObjectOfType() {
    for (Component* c : ActiveComponents()) {
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine

/*
 * Keeps the tree of scene objects and the components on them. An object is owned by its parent's
 * children_ or, without a parent, by the World's roots; Create and SetParent keep that list and
 * parent_ in step and leave the effects on components to ObjectLifetime. Searches from the roots
 * skip inactive branches, while FindChild looks at inactive children too. Destroy queues its
 * target for the end of the frame, and DestroyImmediate acts at once. The last part connects
 * objects with the type registry, for components by name and for access from scripts.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Console.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/detail/ScriptMembers.h"
#include "platform/engine/detail/World.h"

namespace engine {

using detail::W;

namespace {

// Splits "a/b/c" into its non-empty names.
std::vector<std::string_view> PathNames(std::string_view path) {
    // The results are views into path, whose text must outlive them. "/a//b/" gives "a" and "b".
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) names.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

// Follows names from index first, one level for each, taking the first child that matches and not
// coming back to try another: if two children are called "a" and only the second holds "b", "a/b"
// gives null. With no names left, the start itself is returned.
GameObject* Descend(const GameObject& from, const std::vector<std::string_view>& names, std::size_t first) {
    const GameObject* at = &from;
    for (std::size_t i = first; i < names.size(); ++i) {
        const GameObject* next = nullptr;
        for (const auto& child : at->children()) {
            if (child->name() == names[i]) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<GameObject*>(at);
}

// Depth first: an object is tried before its children, and its whole branch before its next
// sibling. An inactive object ends the search of its branch, since nothing below it can be active
// in the hierarchy.
template <class F>
GameObject* FirstActive(const std::vector<std::unique_ptr<GameObject>>& level, F&& match) {
    for (const auto& go : level) {
        if (!go->activeInHierarchy()) continue;
        if (match(*go)) return go.get();
        if (GameObject* found = FirstActive(go->children(), match)) return found;
    }
    return nullptr;
}

// The loops run over the live vectors, so f must not add, move or destroy objects.
template <class F>
void EachActive(const std::vector<std::unique_ptr<GameObject>>& level, F&& f) {
    for (const auto& go : level) {
        if (!go->activeInHierarchy()) continue;
        f(*go);
        EachActive(go->children(), f);
    }
}

}  // namespace

GameObject::GameObject(std::string name) { set_name(std::move(name)); }

// Popping from the back is what leaves the transform until last, because Create attaches it first.
GameObject::~GameObject() {
    // Children first, then components (the transform last, since callers may still look at it).
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    // A parent no longer alive counts as none, and the new object becomes a root.
    if (parent && parent->IsAlive() == false) parent = nullptr;
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    // Stays valid when owned is moved into a list below, since the move hands over the pointer and
    // not the object.
    GameObject& go = *owned;
    // Attached while transform_ is still null, because Attach refuses a transform once that is
    // set.
    go.transform_ = &static_cast<Transform&>(go.Attach(std::make_unique<Transform>()));
    go.parent_ = parent;
    go.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    (parent ? parent->children_ : W().roots).push_back(std::move(owned));
    return go;
}

void GameObject::SetActive(bool active) {
    // Setting the value it already has must not refresh anything. activeSelf_ is the object's own
    // switch; activeInHierarchy_ also depends on its parents.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    ObjectLifetime::RefreshActive(*this);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    // Going up from the new parent meets this object if the parent is the object itself or lies
    // below it. Such a link would form a ring that owns itself and is no longer reachable from the
    // roots.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            Console::Write(LogType::Warning, "SetParent: '" + name() + "' cannot become a child of its own hierarchy");
            return;
        }
    }
    auto& from = parent_ ? parent_->children_ : W().roots;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    // Ownership is taken out before the erase; otherwise erasing the entry would delete this
    // object while it is running.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    (parent ? parent->children_ : W().roots).push_back(std::move(owned));
    parent_ = parent;
    // Comes last, when the list and parent_ agree again, since the new parent may change whether
    // the object is active.
    ObjectLifetime::RefreshActive(*this);
}

// The path is relative to this object, and a leading slash makes no difference. An empty path
// gives null, not the object itself.
GameObject* GameObject::FindChild(std::string_view path) const {
    const auto names = PathNames(path);
    if (names.empty()) return nullptr;
    return Descend(*this, names, 0);
}

GameObject& GameObject::root() {
    GameObject* go = this;
    while (go->parent_) go = go->parent_;
    return *go;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    // A second transform is refused: the new one is dropped with its unique_ptr, and the caller
    // gets the existing one back.
    if (auto* t = dynamic_cast<Transform*>(component.get()); t && transform_) {
        Console::Write(LogType::Warning, "'" + name() + "' already has a transform");
        return *transform_;
    }
    Component& c = *component;
    c.gameObject_ = this;
    c.set_name(name());
    components_.push_back(std::move(component));
    // Transforms are not registered with the World, so they take no part in what runs over its
    // component slots.
    if (!dynamic_cast<Transform*>(&c)) detail::RegisterComponent(c);
    // A component added while its object is being destroyed, from a callback for instance, is
    // marked as going too and is not synced.
    if (destroying_) {
        c.destroying_ = true;
        return c;
    }
    ObjectLifetime::Sync(c);
    return c;
}

bool GameObject::SendMessage(const std::string& method, const std::string& arg) {
    bool received = false;
    // Receivers may add or remove components, so the list is copied as handles first. One
    // destroyed by an earlier receiver is skipped, and one added meanwhile doesn't get this
    // message.
    std::vector<Ref<Component>> handles;
    for (auto& c : components_) handles.emplace_back(c.get());
    for (auto& c : handles) {
        if (!c) continue;
        // ReceiveMessage stands left of the ||, so it is called even when an earlier component has
        // already taken the message.
        detail::Call("Message receiver", *c, [&] { received = c->ReceiveMessage(method, arg) || received; });
    }
    return received;
}

// A plain name matches at any depth. "a/b" may start at any active "a", while "/a/b" needs a root
// called "a".
GameObject* GameObject::Find(std::string_view name) {
    const detail::World& w = W();
    if (name.find('/') == std::string_view::npos) {
        return FirstActive(w.roots, [&](const GameObject& go) { return go.name() == name; });
    }
    // name contains a slash here, so it isn't empty and front() is valid.
    const bool fromRoot = name.front() == '/';
    const auto names = PathNames(name);
    if (names.empty()) return nullptr;
    auto matchPath = [&](const GameObject& go) {
        if (go.name() != names[0] || (fromRoot && go.parent_)) return false;
        GameObject* end = Descend(go, names, 1);
        // The object at the end must be active as well; if it isn't, the search goes on with the
        // next possible start.
        return end && end->activeInHierarchy_;
    };
    GameObject* start = FirstActive(w.roots, matchPath);
    // FirstActive returns where the path starts, so the same way is followed once more to reach
    // its end.
    return start ? Descend(*start, names, 1) : nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FirstActive(W().roots, [&](const GameObject& go) { return go.tag_ == tag; });
}

// Parents come before their children in the result.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    EachActive(W().roots, [&](const GameObject& go) {
        if (go.tag_ == tag) out.push_back(const_cast<GameObject*>(&go));
    });
    return out;
}

std::vector<GameObject*> GameObject::Roots() {
    std::vector<GameObject*> out;
    for (auto& go : W().roots) out.push_back(go.get());
    return out;
}

std::vector<Component*> GameObject::ActiveComponents() {
    std::vector<Component*> out;
    for (Component* c : W().components) {
        // Slots may be null. Only the object's state counts here, so disabled components are
        // included.
        if (c && c->gameObject_->activeInHierarchy_) out.push_back(c);
    }
    return out;
}

void Destroy(Object& object) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        // One already queued or being destroyed is left alone, so that it doesn't enter the queue
        // twice.
        if (go->destroying_ || go->IsPendingDestroy()) return;
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        // An object relies on transform_ for as long as it lives, so its transform can't go alone.
        if (dynamic_cast<Transform*>(c)) {
            Console::Write(LogType::Warning, "Destroying a transform is not permitted; destroy its object instead");
            return;
        }
        if (c->destroying_ || c->IsPendingDestroy()) return;
    } else {
        Console::Write(LogType::Warning, "Destroy: only scene objects and components can be destroyed");
        return;
    }
    ObjectLifetime::MarkPendingDestroy(object);
    // The queue holds a handle, so if the object is gone before the end of the frame, the entry is
    // null and is skipped.
    W().destroyQueue.emplace_back(&object);
}

// Works without the queue, so pointers to the object and to what it owns must not be used after
// this returns. An object already queued by Destroy is accepted here too.
void DestroyImmediate(Object& object) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        ObjectLifetime::DestroyNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        if (dynamic_cast<Transform*>(c)) {
            Console::Write(LogType::Warning, "Destroying a transform is not permitted; destroy its object instead");
            return;
        }
        ObjectLifetime::DestroyNow(*c);
    } else {
        Console::Write(LogType::Warning, "DestroyImmediate: only scene objects and components can be destroyed");
    }
}

void DontDestroyOnLoad(Object& object) {
    GameObject* go = dynamic_cast<GameObject*>(&object);
    if (!go) {
        // A component stands for the object it is on.
        if (auto* c = dynamic_cast<Component*>(&object)) go = &c->gameObject();
    }
    if (!go) return;
    // ApplyScene reads the flag on roots alone, so on a child it would have no effect.
    if (go->parent_) {
        Console::Write(LogType::Warning, "DontDestroyOnLoad only works for root objects ('" + go->name() + "' has a parent)");
        return;
    }
    go->keepAcrossLoads_ = true;
}

namespace detail {

Component* AddComponentByName(GameObject& go, std::string_view typeName, std::string* error) {
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    if (!type) {
        if (error) *error = "no type of that name";
        return nullptr;
    }
    // Being registered doesn't make a type attachable, and an empty addComponent must not be
    // called.
    if (!type->addComponent) {
        if (error) *error = "not a component type";
        return nullptr;
    }
    return type->addComponent(go);
}

}  // namespace detail

// Returns null on failure after writing the reason, the type name and the object's name as one
// warning.
Component* GameObject::AddComponent(std::string_view typeName) {
    std::string why;
    Component* c = detail::AddComponentByName(*this, typeName, &why);
    if (!c) Console::Write(LogType::Warning, "AddComponent '" + std::string(typeName) + "' on '" + name() + "': " + why);
    return c;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    // A type without an isInstance test can't be matched against components, so it is treated like
    // an unknown name.
    if (!type || !type->isInstance) return nullptr;
    for (const auto& c : components_) {
        if (type->isInstance(*c)) return c.get();
    }
    return nullptr;
}

// Describes the object to scripts. The active flags are read-only there and change through
// SetActive, so that the refresh of the hierarchy isn't bypassed.
void GameObject::Bind(TypeBuilder<GameObject>& b) {
    detail::BindObjectMembers(b);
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

}  // namespace engine

#pragma once
// A component field that refers to another scene object or component (a button's tween target, an
// input's label, a scroll view of a drag handler).
//
// Code and scripts set it to an object. A template cannot name an object of its own tree, so it
// writes a path instead, resolved against the owning component's object on first use (by then the
// whole tree exists):
//   "."            the owner's object itself
//   "Label"        a child by name; "a/b" a descendant by path of names
//   "../Bg"        up one level first (repeatable), then down
//   "/GUI/Root"    from the scene's roots (active objects only, as GameObject::Find)
// For a component type the link takes the first component of that type on the object found.
// A path that finds nothing reads as null (and is tried again on the next use).
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/TypeBuilder.h"

namespace toolkit {

// The object a link path names, seen from `from`; null when nothing is there.
engine::GameObject* ResolveScenePath(engine::GameObject& from, std::string_view path);

template <class T>
class SceneLink {
public:
    SceneLink() = default;
    SceneLink(T* object) : ref_(object) {}
    SceneLink& operator=(T* object) {
        ref_ = engine::Ref<T>(object);
        path_.clear();
        return *this;
    }
    void SetPath(std::string path) {
        ref_.reset();
        path_ = std::move(path);
    }
    const std::string& path() const { return path_; }
    bool HasPath() const { return !path_.empty(); }

    // The object, resolving a pending path from the owner's object.
    T* Get(const engine::Component& owner) {
        if (!ref_ && !path_.empty()) {
            if (engine::GameObject* go = ResolveScenePath(owner.gameObject(), path_)) {
                if constexpr (std::is_same_v<T, engine::GameObject>) {
                    ref_ = engine::Ref<T>(go);
                } else {
                    ref_ = engine::Ref<T>(go->GetComponent<T>());
                }
                if (ref_) path_.clear();
            }
        }
        return ref_.get();
    }
    // Without resolving.
    T* get() const { return ref_.get(); }

private:
    engine::Ref<T> ref_;
    std::string path_;
};

// Registers a link member: reading resolves; writing takes an object, a path text or nil.
template <class T, class L>
void BindLink(engine::TypeBuilder<T>& b, std::string name, SceneLink<L> T::*member) {
    b.Property(
        std::move(name), [member](T& t) { return (t.*member).Get(t); },
        [member](T& t, engine::Variant v) {
            if (v.IsNil()) {
                t.*member = nullptr;
            } else if (const std::string* path = v.TryString()) {
                (t.*member).SetPath(*path);
            } else {
                t.*member = engine::FromVariant<L*>(v);
            }
        });
}

}  // namespace toolkit

#pragma once
// A component: behaviour attached to a scene object, driven by the engine's callbacks.
//
// Order of the callbacks, as the engine has it:
// - Awake once, when the component first finds its object active in the hierarchy (at AddComponent
//   on an active object, else when the object becomes active); then OnEnable when it is enabled.
//   A template or scene sets every field before any of its components wakes.
// - Start once, in the start phase of the first frame in which the component is awake, enabled and
//   active, before its first Update. Update and LateUpdate then every frame while enabled and active.
// - OnDisable when it stops being enabled-and-active (disabled, object deactivated, destroyed);
//   OnDestroy when it is destroyed, if it ever woke. Objects that never became active hear nothing.
// - OnApplicationPause, OnApplicationFocus and OnApplicationQuit go to every awake component whose
//   object is active.
// An exception escaping a callback is logged and the frame goes on.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Component;
template <class T>
class TypeBuilder;

namespace detail {
struct World;
void RegisterComponent(Component& component);
void UnregisterComponent(Component& component);
// A per-frame callback of one component type, called by the frame loop without first reading the
// component's own memory for its type.
using FrameCall = void (*)(Component&);
}  // namespace detail

class Component : public Object {
public:
    using MessageHandler = std::function<void(const std::string& arg)>;

    Component();
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Routines (see Routine.h). Starting one on an inactive object logs a warning and gives an
    // empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

    // Receivers of native messages (SendMessage) and of GameObject::SendMessage, by method name.
    void RegisterMessage(std::string method, MessageHandler handler);
    // Calls the named receiver, or else a registered method of that name taking one text; false
    // when this component has neither.
    bool ReceiveMessage(const std::string& method, const std::string& arg);

    // Life-cycle state, as the engine tracks it.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    static void Bind(TypeBuilder<Component>& b);

private:
    friend class GameObject;
    friend class Engine;
    friend class ObjectLifetime;
    friend struct detail::World;
    friend void detail::RegisterComponent(Component&);
    friend void detail::UnregisterComponent(Component&);
    friend void Destroy(Object& object);

    GameObject* gameObject_ = nullptr;
    std::map<std::string, MessageHandler, std::less<>> messages_;
    std::size_t slot_ = 0;  // index in the engine's list of components
    // The type's own Update / LateUpdate (see AddComponent); null when the type does not override
    // it, and the frame loop calls only those that do.
    static void VirtualUpdate(Component& c) { c.Update(); }
    static void VirtualLateUpdate(Component& c) { c.LateUpdate(); }
    detail::FrameCall update_ = &VirtualUpdate;
    detail::FrameCall lateUpdate_ = &VirtualLateUpdate;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyCalled_ = false;
    bool destroying_ = false;  // destruction under way: no more callbacks but OnDisable and OnDestroy
    // A routine was started on it: only then can the scheduler hold one it owns.
    bool ranRoutine_ = false;
};

}  // namespace engine

// GameObject completes the templates above.
#include "platform/engine/GameObject.h"

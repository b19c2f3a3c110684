#pragma once
// Base of everything the engine owns (scene objects, components, assets) and the weak handle code
// keeps to them. A handle to a destroyed object tests false: that is the engine's null test, which
// the framework relies on everywhere. Objects are owned by the engine (scene objects by the scene,
// components by their object); Destroy takes effect at the end of the frame, after which the C++
// object is gone and every handle to it tests false.
#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and its handles; outlives the object.
struct ObjectLife {
    Object* object = nullptr;
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // False once Destroy has taken effect.
    bool IsAlive() const { return life_->alive; }
    // True between Destroy and the end of the frame that carries it out.
    bool IsPendingDestroy() const { return pendingDestroy_; }

    const std::shared_ptr<ObjectLife>& life() const { return life_; }

protected:
    friend class ObjectLifetime;
    void MarkPendingDestroy() { pendingDestroy_ = true; }
    // Called by the engine just before the object is deleted.
    void MarkDead() {
        life_->alive = false;
        life_->object = nullptr;
    }

private:
    std::shared_ptr<ObjectLife> life_;
    std::string name_;
    int instanceId_;
    bool pendingDestroy_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) life_ = static_cast<const Object*>(object)->life();
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

    // The engine's null test.
    explicit operator bool() const { return ptr_ && life_ && life_->alive; }
    T* get() const { return *this ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    // Casts along the class tree; a failed cast or a dead object gives a null handle.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    // Identity, valid also after the object died.
    const void* identity() const { return ptr_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine

#pragma once
// Finds the framework's manager components on the scene object "GameManager". Each caller keeps
// its own handle; a kept component that is destroyed or waiting to be destroyed is looked up
// again. Main thread; answers null when the object or the component is absent.
//
// Rooms reach the managers of their own room and of the rooms below through this; the app room's
// `ioo` offers the named getters over it.
#include "platform/engine/GameObject.h"

namespace Com::Vossa::Framework {

class ManagerLookup {
public:
    // The live object named "GameManager", or null.
    static engine::GameObject* Object();

    // The first live component of T on the "GameManager" object, kept in `cache`.
    template <class T>
    static T* Find(engine::Ref<T>& cache) {
        if (cache && !cache->IsPendingDestroy()) return cache.get();
        cache = nullptr;
        if (engine::GameObject* m = Object()) cache = FirstLive<T>(*m);
        return cache.get();
    }

    // Same, with a handle kept per type.
    template <class T>
    static T* Find() {
        static engine::Ref<T> cache;
        return Find(cache);
    }

    // The first component of T on the object that is not waiting to be destroyed.
    template <class T>
    static T* FirstLive(const engine::GameObject& object) {
        for (T* c : object.GetComponents<T>())
            if (!c->IsPendingDestroy()) return c;
        return nullptr;
    }
};

}  // namespace Com::Vossa::Framework

#pragma once
// The one instance of T, made with T's parameterless constructor on first access. First use from
// several threads at once is safe (a function-local static).
namespace Com::Vossa::Framework::Utils {

template <class T>
class Singleton {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }
};

}  // namespace Com::Vossa::Framework::Utils

#pragma once
// Small classes registered under Test.Binding for the binding tests.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/TypeBuilder.h"

namespace bindtest {

// Counts destructions, to show that a failing call unwound its C++ frames.
struct Tracked {
    static inline int destroyed = 0;
    std::string payload = std::string(64, 'x');  // heap-allocated: a skipped destructor leaks
    ~Tracked() { ++destroyed; }
};

class Unit : public engine::Object {
public:
    int hp = 10;
    std::string Describe() const { return "unit " + name(); }
    virtual std::string Kind() const { return "unit"; }
    static void Bind(engine::TypeBuilder<Unit>& b);
};

class Hero : public Unit {
public:
    enum class Lang { None = 0, English = 1, Thailand = 2 };

    int level = 1;
    Lang lang = Lang::English;
    std::string title;
    float speed = 1.5f;
    engine::Ref<Unit> buddy;
    std::function<void(int)> onLevel;
    std::function<void(std::vector<uint8_t>)> onBytes;

    std::string Kind() const override { return "hero"; }
    std::string Pick(int) const { return "int"; }
    std::string Pick(double) const { return "number"; }
    std::string Pick(const std::string&) const { return "string"; }
    std::string Pick(bool) const { return "bool"; }
    std::string Pick(engine::Ref<Unit>) const { return "object"; }
    std::string Pick(int, int) const { return "two"; }
    std::string Greet(const std::string& who, const std::string& greeting) const { return greeting + " " + who; }
    bool TryParse(const std::string& text, int& value) const;
    void Divide(int a, int b, int& quotient, int& remainder) const;
    std::vector<uint8_t> EchoBytes(const std::vector<uint8_t>& bytes) { return bytes; }
    size_t ByteCount(std::string_view bytes) const { return bytes.size(); }
    void Fail(const std::string& message) const {
        Tracked guard;
        throw std::runtime_error(message);
    }
    int Strict(const std::string& label, int count) const { return static_cast<int>(label.size()) + count; }
    std::string BuddyKind(Unit& unit) const { return unit.Kind(); }
    void SetBuddy(engine::Ref<Unit> unit) { buddy = unit; }
    Unit* Buddy() const { return buddy.get(); }
    void OnLevel(std::function<void(int)> callback) { onLevel = std::move(callback); }
    void FireLevel(int n) const {
        if (onLevel) onLevel(n);
    }
    // A C++ callback handed to the scripts.
    std::function<int(int)> Adder(int k) const {
        return [k](int x) { return x + k; };
    }
    int Apply(const std::function<int(int)>& f, int x) const { return f ? f(x) : -1; }

    static inline int count = 0;
    static inline const int version = 7;
    static int Twice(int x) { return 2 * x; }
    static void Bind(engine::TypeBuilder<Hero>& b);
};

// A framework object owned by shared_ptr.
class Record : public std::enable_shared_from_this<Record> {
public:
    explicit Record(std::string id) : id(std::move(id)) {}
    std::string id;
    static std::weak_ptr<Record> last;
    static std::shared_ptr<Record> Make(const std::string& id) {
        auto r = std::make_shared<Record>(id);
        last = r;
        return r;
    }
    static bool Same(std::shared_ptr<Record> a, std::shared_ptr<Record> b) { return a == b; }
    static void Bind(engine::TypeBuilder<Record>& b);
};

// Kept out of the scripts.
class Secret : public Unit {
public:
    static void Bind(engine::TypeBuilder<Secret>& b) { b.Base<Unit>().Hidden(); }
};

// Methods only: its objects find their members without an __index function.
class Lamp : public engine::Object {
public:
    bool lit = false;
    std::string Describe() const { return "lamp"; }
    void Light(bool on) { lit = on; }
    bool Lit() const { return lit; }
    static void Bind(engine::TypeBuilder<Lamp>& b);
};

class Torch : public Lamp {
public:
    std::string Describe() const { return "torch"; }  // registered again: hides the lamp's
    static void Bind(engine::TypeBuilder<Torch>& b);
};

// Hero objects the scripts can reach by name: World.Get("a").
class World {
public:
    static std::vector<std::unique_ptr<Unit>>& Units();
    static Unit* Get(const std::string& name);
    static Hero* Spawn(const std::string& name);
    static void Kill(const std::string& name);
    static void Bind(engine::TypeBuilder<World>& b);
};

// Registers the classes above (bases first) and the Test.Binding.Code enum; once per process.
void RegisterBindingTestTypes();

}  // namespace bindtest

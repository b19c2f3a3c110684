/*
 * Describes a handful of small classes to the engine's type registry, so that the binding tests
 * can use them from scripts. Each Bind function lists the members that a TypeBuilder exposes, and
 * RegisterBindingTestTypes registers the classes under their script names. World owns its units in
 * one static list that Spawn fills, Get searches and Kill empties by name. The pointers it hands
 * out own nothing and end with the unit.
 */
#include "BindingTestTypes.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"

namespace bindtest {

// Weak, so that remembering the last record made does not keep it alive.
std::weak_ptr<Record> Record::last;

// The whole text must be a number. "12x" returns false, since stoi used 2 of 3 characters, but
// value is already 12 by then. Text without a number, or one too large for int, throws and leaves
// value as it was.
bool Hero::TryParse(const std::string& text, int& value) const {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

void Hero::Divide(int a, int b, int& quotient, int& remainder) const {
    // Thrown before either output is written. Otherwise division rounds towards zero: -7 by 2
    // gives -3, remainder -1.
    if (b == 0) throw std::domain_error("division by zero");
    quotient = a / b;
    remainder = a % b;
}

void Unit::Bind(engine::TypeBuilder<Unit>& b) {
    b.Property("hp", &Unit::hp).Method("Describe", &Unit::Describe).Method("Kind", &Unit::Kind).ReadOnly("name", [](const Unit& u) { return u.name(); });
}

void Hero::Bind(engine::TypeBuilder<Hero>& b) {
    using engine::Overload;
    // Overload names the signature because &Hero::Pick alone is ambiguous. The default belongs to
    // the last parameter, so Greet("x") gives "hello x". Setting doubleLevel to 7 stores level 3
    // and reads back 6.
    b.Base<Unit>()
        .Property("level", &Hero::level)
        .Property("lang", &Hero::lang)
        .Property("title", &Hero::title)
        .Property("speed", &Hero::speed)
        .ReadOnly("buddy", &Hero::Buddy)
        .Property("doubleLevel", [](const Hero& h) { return h.level * 2; }, [](Hero& h, int v) { h.level = v / 2; })
        .Method("Pick", Overload<std::string(int) const>(&Hero::Pick))
        .Method("Pick", Overload<std::string(double) const>(&Hero::Pick))
        .Method("Pick", Overload<std::string(const std::string&) const>(&Hero::Pick))
        .Method("Pick", Overload<std::string(bool) const>(&Hero::Pick))
        .Method("Pick", Overload<std::string(engine::Ref<Unit>) const>(&Hero::Pick))
        .Method("Pick", Overload<std::string(int, int) const>(&Hero::Pick))
        .Method("Greet", &Hero::Greet, {engine::Variant("hello")})
        .Method("TryParse", &Hero::TryParse)
        .Method("Divide", &Hero::Divide)
        .Method("EchoBytes", &Hero::EchoBytes)
        .Method("ByteCount", &Hero::ByteCount)
        .Method("Fail", &Hero::Fail)
        .Method("Strict", &Hero::Strict)
        .Method("BuddyKind", &Hero::BuddyKind)
        .Method("SetBuddy", &Hero::SetBuddy)
        .Method("OnLevel", &Hero::OnLevel)
        .Method("FireLevel", &Hero::FireLevel)
        .Method("Adder", &Hero::Adder)
        .Method("Apply", &Hero::Apply)
        .Method("LevelTimes", [](Hero& h, int k) { return h.level * k; })
        .StaticMethod("Twice", &Hero::Twice)
        .StaticProperty("count", &Hero::count)
        .StaticReadOnly("version", &Hero::version)
        .Enum<Lang>("Lang", {{"None", Lang::None}, {"English", Lang::English}, {"Thailand", Lang::Thailand}})
        .Constant("MaxLevel", engine::Variant(99));
}

void Record::Bind(engine::TypeBuilder<Record>& b) {
    b.Property("id", &Record::id).StaticMethod("Make", &Record::Make).StaticMethod("Same", &Record::Same);
}

void Lamp::Bind(engine::TypeBuilder<Lamp>& b) {
    b.Method("Describe", &Lamp::Describe).Method("Light", &Lamp::Light).Method("Lit", &Lamp::Lit);
}

// Describe is not virtual, so without its own entry a torch would answer "lamp".
void Torch::Bind(engine::TypeBuilder<Torch>& b) { b.Base<Lamp>().Method("Describe", &Torch::Describe); }

std::vector<std::unique_ptr<Unit>>& World::Units() {
    static std::vector<std::unique_ptr<Unit>> units;
    return units;
}

// Returns the first match in spawn order, or null when there is none.
Unit* World::Get(const std::string& name) {
    for (auto& u : Units()) {
        if (u->name() == name) return u.get();
    }
    return nullptr;
}

Hero* World::Spawn(const std::string& name) {
    auto h = std::make_unique<Hero>();
    h->set_name(name);
    // Taken before the move, which leaves h empty. The list may grow later without moving the hero
    // itself.
    Hero* p = h.get();
    Units().push_back(std::move(h));
    return p;
}

// Deleting the object is what the engine does at the end of the frame that destroys it.
void World::Kill(const std::string& name) {
    auto& units = Units();
    // Removes every unit of that name, not just the one Get would find; an unknown name changes
    // nothing.
    units.erase(std::remove_if(units.begin(), units.end(), [&](const auto& u) { return u->name() == name; }), units.end());
}

void World::Bind(engine::TypeBuilder<World>& b) {
    b.StaticMethod("Get", &World::Get).StaticMethod("Spawn", &World::Spawn).StaticMethod("Kill", &World::Kill);
}

void RegisterBindingTestTypes() {
    static std::once_flag once;
    // Any test may ask for the types; later calls do nothing.
    std::call_once(once, [] {
        engine::Register<Unit>("Test.Binding.Unit");
        engine::Register<Hero>("Test.Binding.Hero");
        engine::Register<Record>("Test.Binding.Record");
        engine::Register<Secret>("Test.Binding.Secret");
        engine::Register<World>("BindingWorld");
        engine::Register<Lamp>("Test.Binding.Lamp");
        engine::Register<Torch>("Test.Binding.Torch");
        // A namespace-level enum.
        engine::TypeRegistry::Global().AddEnum("Test.Binding.Code", {{"Ok", 0}, {"Retry", 2}});
    });
}

}  // namespace bindtest

// Variant values and the registry's by-name property access that templates use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "BindingTestTypes.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"

using engine::Table;
using engine::Variant;
using ::testing::HasSubstr;

namespace {

TEST(VariantTest, NumbersCompareByValueAndConvertChecked) {
    EXPECT_EQ(Variant(3), Variant(3.0));
    // Integers and doubles compare as numbers, but a string is never coerced: "3" is not 3.
    EXPECT_NE(Variant(3), Variant("3"));
    // Conversion drops the fraction towards zero: -2.9 gives -2, where rounding down would give
    // -3.
    EXPECT_EQ(Variant(-2.9).ToInteger(), -2);
    // A value outside the integer range, or NaN, throws; a bare C++ cast of either would be
    // undefined behaviour.
    EXPECT_THROW(Variant(1e300).ToInteger(), std::out_of_range);
    EXPECT_THROW(Variant(std::nan("")).ToInteger(), std::out_of_range);
    EXPECT_THROW(Variant("x").ToNumber(), std::invalid_argument);
    EXPECT_FALSE(Variant().Truthy());
    EXPECT_FALSE(Variant(false).Truthy());
    EXPECT_TRUE(Variant(0).Truthy());  // Lua truth
}

TEST(VariantTest, TablesCopyDeepAndKeepOrder) {
    Table inner;
    inner.Set(Variant("x"), Variant(1));
    Table t;
    t.Set(Variant("z"), Variant(inner));
    t.Set(Variant("a"), Variant(2));
    Variant original(t);
    Variant copy = original;
    // Setting nil removes the entry, leaving one in the copy. The original still has two, which
    // shows that the copy does not share its table.
    copy.AsTable().Set(Variant("a"), Variant());  // removes
    EXPECT_EQ(original.AsTable().size(), 2u);
    EXPECT_EQ(copy.AsTable().size(), 1u);
    // Entries stay in the order they were set: "z" came before "a", so it is first even though it
    // sorts last.
    EXPECT_EQ(original.AsTable().entries().front().first.AsString(), "z");
    Variant moved = std::move(copy);
    EXPECT_EQ(moved.AsTable().Get(Variant("z")).AsTable().Get(Variant("x")).ToInteger(), 1);
}

TEST(VariantTest, JsonRoundTrip) {
    // Parsed as ordered_json so that the keys arrive in document order; the plain json type sorts
    // them, and "name" would not be the first entry.
    auto json = nlohmann::ordered_json::parse(R"({"name":"Panel","size":[1,2.5,true],"inner":{"k":null,"big":9007199254740993}})");
    Variant v = engine::FromJson(json);
    const Table& t = v.AsTable();
    EXPECT_EQ(t.entries()[0].first.AsString(), "name");
    EXPECT_EQ(t.Get(Variant("size")).AsTable().ArrayLength(), 3u);
    // This is 2^53 + 1, which a double cannot represent, so the test fails if integers pass
    // through a double on the way.
    EXPECT_EQ(t.Get(Variant("inner")).AsTable().Get(Variant("big")).ToInteger(), 9007199254740993);
    EXPECT_FALSE(t.Get(Variant("inner")).AsTable().Find(Variant("k")));  // null is no entry, as in Lua
    nlohmann::json back = engine::ToJson(v);
    // The plain json type sorts its keys, so "inner" now comes first. The key "k" is gone because
    // its null never became an entry, and "size" is an array again because its keys run from 1 to
    // 3.
    EXPECT_EQ(back.dump(), R"({"inner":{"big":9007199254740993},"name":"Panel","size":[1,2.5,true]})");
}

class TypeRegistryTest : public ::testing::Test {
protected:
    // Runs before each test against a registry shared by the whole process, so the registration
    // has to tolerate being repeated.
    void SetUp() override { bindtest::RegisterBindingTestTypes(); }
};

TEST_F(TypeRegistryTest, TypesAreFoundByShortFullAndCppName) {
    auto& reg = engine::TypeRegistry::Global();
    const engine::TypeInfo* hero = reg.Find("Test.Binding.Hero");
    ASSERT_NE(hero, nullptr);
    // Compares pointers: the short name must lead to the same TypeInfo object and not to an equal
    // copy.
    EXPECT_EQ(reg.Find("Hero"), hero);
    EXPECT_EQ(reg.Find(typeid(bindtest::Hero)), hero);
    EXPECT_EQ(hero->ns, "Test.Binding");
    // Linked to its base, which registers first.
    ASSERT_NE(hero->base, nullptr);
    EXPECT_EQ(hero->base->name, "Unit");
    EXPECT_TRUE(hero->IsA(reg.Find("Unit")));
    EXPECT_FALSE(reg.Find("Unit")->IsA(hero));
    bindtest::Hero h;
    EXPECT_EQ(reg.TypeOfObject(h), hero);
    EXPECT_TRUE(reg.Find("Unit")->isInstance(h));
    EXPECT_EQ(reg.Find("NoSuchType"), nullptr);
}

TEST_F(TypeRegistryTest, TemplateFieldsSetByNameFromJson) {
    bindtest::Hero h;
    engine::ObjectRef ref = engine::MakeObjectRef(&h);
    auto fields = nlohmann::json::parse(R"({"level":12,"speed":0.5,"title":"scout","lang":2,"hp":4})");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Each value is converted to the type of its member: 0.5 becomes a float and the number 2
        // becomes the enum value Thailand.
        engine::TypeRegistry::SetProperty(ref, it.key(), engine::FromJson(it.value()));
    }
    EXPECT_EQ(h.level, 12);
    EXPECT_FLOAT_EQ(h.speed, 0.5f);
    EXPECT_EQ(h.title, "scout");
    EXPECT_EQ(h.lang, bindtest::Hero::Lang::Thailand);
    EXPECT_EQ(h.hp, 4);
    EXPECT_EQ(engine::TypeRegistry::GetProperty(ref, "doubleLevel").ToInteger(), 24);

    struct Case {
        const char* name;
        // The rows try text for a number, a number too large for the member, and two names that
        // cannot be set. All of them must surface as invalid_argument, although ToInteger on its
        // own throws out_of_range for an oversized value.
        Variant value;
    } bad[] = {{"level", Variant("many")}, {"level", Variant(1e20)}, {"name", Variant("x")}, {"nothing", Variant(1)}};
    for (const Case& c : bad) {
        EXPECT_THROW(engine::TypeRegistry::SetProperty(ref, c.name, c.value), std::invalid_argument) << c.name;
    }
    // The refused writes to level must leave the earlier value in place.
    EXPECT_EQ(h.level, 12);
}

TEST_F(TypeRegistryTest, ADeadObjectRefusesPropertyAccess) {
    auto h = std::make_unique<bindtest::Hero>();
    // The reference does not own the object: resetting the unique_ptr destroys the Hero, and ref
    // has to notice. Its type field stays readable afterwards.
    engine::ObjectRef ref = engine::MakeObjectRef(h.get());
    h.reset();
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(ref.As(ref.type), nullptr);
    EXPECT_THROW(engine::TypeRegistry::SetProperty(ref, "level", Variant(1)), std::invalid_argument);
}

// Throwaway classes for the order rule; each registers at most once per process.
struct Unlisted {
    virtual ~Unlisted() = default;
};
struct Stray : Unlisted {
    // Naming the base here is what makes the registry look for Unlisted while Stray is being
    // registered.
    static void Bind(engine::TypeBuilder<Stray>& b) { b.Base<Unlisted>(); }
};

TEST_F(TypeRegistryTest, ATypeWhoseBaseIsNotRegisteredYetIsRefusedWithBothNames) {
    auto& reg = engine::TypeRegistry::Global();
    std::string message;
    try {
        // If nothing is thrown, message stays empty and the substring checks below fail, so no
        // separate failure call is needed.
        engine::Register<Stray>("Test.Order.Stray");
    } catch (const std::logic_error& e) {
        message = e.what();
    }
    EXPECT_THAT(message, HasSubstr("Test.Order.Stray"));
    EXPECT_THAT(message, HasSubstr("Unlisted"));
    EXPECT_THAT(message, HasSubstr("not registered"));
    // Registering the base afterwards links nothing: the order is the registration lists' to keep.
    engine::Register<Unlisted>("Test.Order.Unlisted", [](engine::TypeBuilder<Unlisted>&) {});
    // The refusal does not take the type out again: Stray can still be found, but without a base.
    // The check is an ASSERT because the next line dereferences the result.
    ASSERT_NE(reg.Find("Test.Order.Stray"), nullptr);
    EXPECT_EQ(reg.Find("Test.Order.Stray")->base, nullptr);
}

}  // namespace

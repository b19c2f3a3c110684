// Registered classes driven from Lua: namespaces, members, overloads, identity, liveness, errors.
#include "LuaFixture.h"
#include "platform/engine/TypeRegistry.h"

using engine::Variant;
using bindtest::Hero;
using bindtest::World;

namespace {

// Each test starts with a fresh state, one Hero named ann in the World, and two script globals:
// Hero for the class table and ann for the object. Tests change one side and check the other, so
// hero and ann must stand for the same object.
class BindingTest : public LuaTest {
protected:
    // The order matters: the base SetUp creates the state that Run needs, and ann must be spawned
    // before the chunk looks it up, or the global would be nil.
    void SetUp() override {
        LuaTest::SetUp();
        hero = World::Spawn("ann");
        Run("Hero = Test.Binding.Hero; ann = BindingWorld.Get('ann')");
    }
    // Borrowed from the World. It dangles after World::Kill("ann"), so tests that kill ann must
    // not use it afterwards.
    Hero* hero = nullptr;
};

// A class is reached through a table, so enums, constants and static functions are plain lookups
// with a dot and need no object.
TEST_F(BindingTest, ClassesLiveInTheirNamespaceTablesAndGlobalsWithout) {
    EXPECT_EQ(Eval("return type(Test.Binding.Hero)").AsString(), "table");
    EXPECT_EQ(Eval("return type(BindingWorld)").AsString(), "table");
    // Only the namespace holds a namespaced class; hidden types are not there at all.
    EXPECT_TRUE(Eval("return rawget(_G, 'Unit') == nil and Test.Binding.Secret == nil").AsBool());
    EXPECT_EQ(Eval("return Hero.Lang.English").ToInteger(), 1);
    // Thailand is 2, as the lang read in the next test shows, so a sum of 2 pins None to 0.
    EXPECT_EQ(Eval("return Hero.Lang.Thailand + Hero.Lang.None").ToInteger(), 2);
    EXPECT_EQ(Eval("return Hero.MaxLevel").ToInteger(), 99);
    EXPECT_EQ(Eval("return Test.Binding.Code.Retry").ToInteger(), 2);
    EXPECT_EQ(Eval("return Hero.Twice(21)").ToInteger(), 42);
}

// Values are written by the script and read from the C++ object, then read back through the
// script, so a write that landed in a Lua-side copy would fail.
TEST_F(BindingTest, PropertiesReadAndWriteThroughToTheObject) {
    Run("ann.level = 5; ann.title = 'knight'; ann.lang = Hero.Lang.Thailand; ann.speed = 2.25; ann.hp = 3");
    EXPECT_EQ(hero->level, 5);
    EXPECT_EQ(hero->title, "knight");
    EXPECT_EQ(hero->lang, Hero::Lang::Thailand);
    EXPECT_FLOAT_EQ(hero->speed, 2.25f);
    EXPECT_EQ(hero->hp, 3);  // a base class field

    // The value passes through code in both directions: writing 14 stores level 7, and reading
    // doubles it to 14 again. LevelTimes(3) further down relies on that 7 to answer 21.
    Run("ann.doubleLevel = 14");
    EXPECT_EQ(hero->level, 7);
    EXPECT_EQ(Eval("return ann.doubleLevel").ToInteger(), 14);
    EXPECT_EQ(Eval("return ann.lang").ToInteger(), 2);
    EXPECT_EQ(Eval("return ann.name").AsString(), "ann");
    EXPECT_EQ(Eval("return ann:Describe()").AsString(), "unit ann");
    EXPECT_EQ(Eval("return ann:Kind()").AsString(), "hero");  // virtual through the base's registration
    EXPECT_EQ(Eval("return ann:LevelTimes(3)").ToInteger(), 21);
    // Reading an unknown member gives nil, while writing one is an error, as the next test checks.
    EXPECT_TRUE(Eval("return ann.noSuchMember == nil").AsBool());

    // count is static and outlives a single test, so it is zeroed first; 0 + 4 then gives exactly
    // 4.
    Hero::count = 0;
    Run("Hero.count = Hero.count + 4");
    EXPECT_EQ(Hero::count, 4);
    EXPECT_EQ(Eval("return Hero.version").ToInteger(), 7);
}

// The table covers read-only members, unknown names on an object and on a class, a value of the
// wrong kind, and 2^40, which is a whole number but too large for the field.
TEST_F(BindingTest, WrongWritesAreScriptErrors) {
    struct Case {
        const char* code;
        const char* fragment;
    } cases[] = {
        {"ann.name = 'x'", "read-only"},
        {"ann.buddy = ann", "read-only"},
        {"Hero.version = 8", "read-only"},
        {"ann.nickname = 'x'", "no property 'nickname'"},
        {"Hero.nothing = 1", "no static property 'nothing'"},
        {"ann.level = 'high'", "level"},
        {"ann.level = 2^40", "range"},
    };
    // The cases share one state, so each also shows that the error before it left the state
    // usable.
    for (const Case& c : cases) {
        EXPECT_NE(ErrorOf(c.code).find(c.fragment), std::string::npos) << c.code;
    }
    // Still the value a new Hero starts with: the two failed writes to level must not store
    // anything, not even a truncated number.
    EXPECT_EQ(hero->level, 1);
}

// The argument count separates "1, 2" from the rest, and the kind decides among the one-argument
// forms. Lua has one number type here, so 1 picks int because its value is whole and 1.5 picks
// number. A nil counts as an object.
TEST_F(BindingTest, OverloadsAreChosenByCountAndKind) {
    struct Case {
        const char* args;
        const char* picked;
    } cases[] = {
        {"1", "int"},      {"1.5", "number"}, {"'x'", "string"}, {"true", "bool"},
        {"ann", "object"}, {"nil", "object"}, {"1, 2", "two"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(std::string("return ann:Pick(") + c.args + ")").AsString(), c.picked) << c.args;
    }
    // A table fits none of the overloads, and the message has to give both the kinds passed and
    // the signatures on offer.
    std::string err = ErrorOf("ann:Pick({})");
    EXPECT_NE(err.find("no overload of Hero.Pick takes (table)"), std::string::npos) << err;
    // Hero registers before Unit, yet the message names the parameter's type.
    EXPECT_NE(err.find(" or (Unit) or "), std::string::npos) << err;
}

// A default fills in for a missing trailing argument, so Greet takes one or two arguments; none or
// three match no overload.
TEST_F(BindingTest, TrailingDefaultsAndOutParameters) {
    EXPECT_EQ(Eval("return ann:Greet('bob')").AsString(), "hello bob");
    EXPECT_EQ(Eval("return ann:Greet('bob', 'hi')").AsString(), "hi bob");
    EXPECT_NE(ErrorOf("ann:Greet()").find("no overload"), std::string::npos);
    EXPECT_NE(ErrorOf("ann:Greet('a', 'b', 'c')").find("no overload"), std::string::npos);

    // The return value comes first and the out-parameter follows it: '42' gives true, 42. A failed
    // parse still gives two results, so scripts can rely on the count.
    auto r = Run("return ann:TryParse('42')");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].AsBool());
    EXPECT_EQ(r[1].ToInteger(), 42);
    r = Run("return ann:TryParse('4x')");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].AsBool());

    // 17 / 5 is 3 with remainder 2, in the order of the out-parameters.
    r = Run("return ann:Divide(17, 5)");  // void: only the out-parameters come back
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].ToInteger(), 3);
    EXPECT_EQ(r[1].ToInteger(), 2);
}

// The doubled backslashes leave the escapes for Lua to read, so 'a\0b\0' is four bytes there.
// Anything on the way that measured by the first zero would report one.
TEST_F(BindingTest, ByteStringsKeepEmbeddedZeros) {
    EXPECT_EQ(Eval("return ann:ByteCount('a\\0b\\0')").ToInteger(), 4);
    EXPECT_TRUE(Eval("local s = ann:EchoBytes('\\0\\1\\255\\0') return s == '\\0\\1\\255\\0' and #s == 4").AsBool());
    // The explicit length is needed: built from the bare literal, the string would end after x.
    std::string bytes("x\0y\0\xff", 5);
    auto r = state->CallFunction("string.len", std::vector<Variant>{Variant::Bytes(bytes.data(), bytes.size())});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->at(0).ToInteger(), 5);
    EXPECT_EQ(Eval("return '\\0z\\0'").AsString(), std::string("\0z\0", 3));
}

// Scripts may use objects as table keys or compare them, so one object must map to one userdata
// while it is held. rawequal skips any __eq metamethod and therefore proves identity, not just
// equality.
TEST_F(BindingTest, TheSameObjectIsTheSameUserdata) {
    EXPECT_TRUE(Eval("return rawequal(ann, BindingWorld.Get('ann'))").AsBool());
    // Handed out through its base type, the object still shows its own type and userdata.
    hero->SetBuddy(engine::Ref<bindtest::Unit>(hero));
    // level belongs to Hero and not to Unit, so reading it through buddy shows that the object's
    // real type was used.
    EXPECT_TRUE(Eval("return rawequal(ann.buddy, ann) and ann.buddy.level == 1").AsBool());
    // Once the scripts let go and the userdata is collected, a new one is equal to the old identity.
    Run("local id = tostring(ann); ann = nil; collectgarbage(); collectgarbage(); again = BindingWorld.Get('ann')");
    EXPECT_TRUE(Eval("return again == BindingWorld.Get('ann') and again.name == 'ann'").AsBool());
    World::Spawn("bo");
    // Two heroes of the same class must differ, or the equality above would prove nothing.
    EXPECT_FALSE(Eval("return again == BindingWorld.Get('bo')").AsBool());
}

// Kill destroys the C++ object while the global ann still holds its userdata, so every use has to
// notice this before touching the object.
TEST_F(BindingTest, ADestroyedObjectRaisesAScriptErrorAndNeverCrashes) {
    World::Kill("ann");
    // A read, a write, a method call, a call through the class table and a use as an argument. In
    // the last one Get('x') finds nothing and gives nil, so the right side of the or runs.
    const char* uses[] = {"return ann.level", "ann.level = 2", "return ann:Describe()", "return Hero.Describe(ann)",
                          "return BindingWorld.Get('x') or Hero.BuddyKind(ann, ann)"};
    for (const char* code : uses) {
        EXPECT_NE(ErrorOf(code).find("Hero has been destroyed"), std::string::npos) << code;
    }
    // tostring does not raise, so a script can still print a dead object.
    EXPECT_EQ(Eval("return tostring(ann)").AsString(), "null (Hero, destroyed)");
    EXPECT_TRUE(Eval("return BindingWorld.Get('ann') == nil").AsBool());
    // Where the engine's null test applies (a handle parameter), a dead object is a null handle.
    Hero* other = World::Spawn("cy");
    Run("BindingWorld.Get('cy'):SetBuddy(ann)");
    EXPECT_FALSE(other->buddy);
    EXPECT_EQ(Eval("return BindingWorld.Get('cy').buddy").kind(), Variant::Kind::Nil);
}

// Such an object's members come from a plain table, so the checks are all the method's own.
TEST_F(BindingTest, AnObjectWithoutPropertiesChecksItselfOnEveryCall) {
    // The test owns the torch, so the reset further down destroys it while the script global still
    // refers to it.
    auto torch = std::make_unique<bindtest::Torch>();
    state->SetValue("torch", Variant(engine::MakeObjectRef(torch.get())));
    Run("torch:Light(true)");
    EXPECT_TRUE(torch->lit);
    // The same object gives two answers: the lookup through the object finds Torch's Describe, the
    // one through the Lamp table finds Lamp's.
    EXPECT_EQ(Eval("return torch:Describe() .. ' ' .. Test.Binding.Lamp.Describe(torch)").AsString(), "torch lamp");
    EXPECT_TRUE(Eval("return torch:Lit() and torch.noSuchMember == nil").AsBool());

    // With a dot call the first argument takes the object's place, so true is checked as the
    // receiver. newproxy() and io.stdout are userdata of other origin, which must be recognised
    // before their memory is read as an object.
    struct Case {
        const char* code;
        const char* fragment;
    } cases[] = {
        {"torch:Light('on')", "Lamp.Light: argument 1: expected bool, got string"},
        {"torch:Light(true, 1)", "no overload of Lamp.Light takes (bool, number)"},
        {"torch.Light(true)", "Lamp.Light needs a Lamp object (call it with ':')"},
        {"torch.Light(ann, true)", "Lamp.Light needs a Lamp, got a Hero"},
        {"torch.Light(newproxy(), true)", "call it with ':'"},
        {"torch.Light(io.stdout, true)", "call it with ':'"},
        {"torch.wick = 1", "Torch has no property 'wick' to set"},
    };
    for (const Case& c : cases) {
        std::string err = ErrorOf(c.code);
        EXPECT_NE(err.find(c.fragment), std::string::npos) << c.code << " -> " << err;
    }

    torch.reset();
    for (const char* code : {"torch:Light(false)", "return torch:Describe()", "return Test.Binding.Lamp.Lit(torch)"}) {
        EXPECT_NE(ErrorOf(code).find("Torch has been destroyed"), std::string::npos) << code;
    }
    EXPECT_EQ(Eval("return tostring(torch)").AsString(), "null (Torch, destroyed)");
}

// Scripts reach the finalizer through getmetatable; handed another value it must not write to it.
TEST_F(BindingTest, AnObjectFinalizerLeavesOtherUserdataAlone) {
    // A blank userdata, a file handle, a number and nil: none belongs to the binding, and the
    // finalizer must ignore them all.
    Run("local gc = getmetatable(ann).__gc; gc(newproxy()); gc(io.stdout); gc(1); gc(nil)");
    // io.type answers "file" for an open handle and "closed file" for a closed one, so the handle
    // was left intact.
    EXPECT_EQ(Eval("return io.type(io.stdout)").AsString(), "file");
    EXPECT_EQ(Eval("return ann:Describe()").AsString(), "unit ann");
}

// An allocator may hand the freed address to a later object, so identity cannot rest on the
// address alone. Eight spawns make such a reuse likelier, but the test must hold either way.
TEST_F(BindingTest, AReusedAddressIsANewObject) {
    World::Kill("ann");
    // Whatever address the next object gets, the old userdata stays dead and is not the new one.
    for (int i = 0; i < 8; ++i) World::Spawn("n" + std::to_string(i));
    Run("fresh = {} for i = 0, 7 do fresh[i] = BindingWorld.Get('n' .. i) end");
    EXPECT_TRUE(Eval("for i = 0, 7 do if rawequal(fresh[i], ann) or fresh[i] == ann then return false end end return true").AsBool());
    EXPECT_EQ(Eval("return fresh[0].level").ToInteger(), 1);
}

// Lua's own error jump can skip C++ destructors, so an exception has to finish unwinding before it
// becomes a script error.
TEST_F(BindingTest, CppExceptionsBecomeScriptErrorsAfterUnwinding) {
    bindtest::Tracked::destroyed = 0;
    // pcall takes the function and its arguments apart, so ann is passed by hand as the receiver.
    auto r = Run("return pcall(ann.Fail, ann, 'boom')");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsString().find("Hero.Fail: boom"), std::string::npos) << r[1].AsString();
    // Exactly one Tracked was destroyed, so the unwinding was neither skipped nor repeated.
    EXPECT_EQ(bindtest::Tracked::destroyed, 1);

    struct Case {
        const char* code;
        const char* fragment;
    } cases[] = {
        {"ann:Divide(1, 0)", "division by zero"},
        // The first argument is already a heap string when the second fails to convert: under
        // LeakSanitizer a skipped destructor shows as a leak.
        {"ann:Strict(string.rep('L', 100), 2^40)", "Hero.Strict: argument 2: expected an integer in range"},
        {"ann:Strict(string.rep('L', 100), 'many')", "Hero.Strict: argument 2: expected integer, got string"},
        {"ann:Strict('L')", "no overload of Hero.Strict takes (string); it takes (string, integer)"},
        {"ann.Describe()", "call it with ':'"},
        {"ann.Describe(Test.Binding.Hero)", "call it with ':'"},
        {"ann:BuddyKind(nil)", "argument 1: expected Unit, got nil"},
        {"Test.Binding.Record.Same(ann, ann)", "argument 1: expected Record, got Hero"},
    };
    // A wrong count fails the choice of overload, while a wrong value in an only overload is
    // reported by argument number.
    for (const Case& c : cases) {
        std::string err = ErrorOf(c.code);
        EXPECT_NE(err.find(c.fragment), std::string::npos) << c.code << " -> " << err;
    }
    // The state is still sound afterwards.
    EXPECT_EQ(Eval("return ann:Strict('ab', 1)").ToInteger(), 3);
}

// Record::last does not own the record, so watching it cannot keep the record alive. The global
// rec does, until its userdata is collected.
TEST_F(BindingTest, SharedObjectsLiveWhileTheScriptsHoldThem) {
    Run("rec = Test.Binding.Record.Make('r1')");
    ASSERT_FALSE(bindtest::Record::last.expired());
    EXPECT_TRUE(Eval("return rec.id == 'r1' and Test.Binding.Record.Same(rec, rec)").AsBool());
    Run("rec.id = 'r2'");
    EXPECT_EQ(bindtest::Record::last.lock()->id, "r2");
    // Clearing the global is not enough: the hold ends when the collector finalizes the userdata.
    Run("rec = nil; collectgarbage(); collectgarbage()");
    EXPECT_TRUE(bindtest::Record::last.expired());
}

// An object set from C++ must meet the userdata the script already has, and one read back must
// lead to the original pointer.
TEST_F(BindingTest, ObjectsCrossAsVariantsBothWays) {
    engine::ObjectRef ref = engine::MakeObjectRef(hero);
    state->SetValue("viaVariant", Variant(ref));
    EXPECT_TRUE(Eval("return rawequal(viaVariant, ann)").AsBool());
    Variant back = state->GetValue("ann");
    ASSERT_TRUE(back.IsObject());
    EXPECT_EQ(back.AsObject(), ref);
    EXPECT_EQ(back.AsObject().As(engine::TypeOf<Hero>()), hero);

    // An object of a class nobody registered shows as its nearest registered base.
    struct Minion : Hero {
        std::string Kind() const override { return "minion"; }
    } minion;
    // The cast hides the static type, so the registered base has to be found from the object's
    // dynamic type. level then works through Hero's registration, while Kind still reaches the
    // override.
    state->SetValue("minion", Variant(engine::MakeObjectRef(static_cast<engine::Object*>(&minion))));
    EXPECT_EQ(Eval("minion.level = 4 return minion:Kind()").AsString(), "minion");
    EXPECT_EQ(minion.level, 4);
}

}  // namespace

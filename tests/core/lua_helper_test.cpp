// LuaHelper as the scripts use it: component lookups by type name and the delegate factories.
#include <mutex>

#include "ScriptHostFixture.h"
#include "core/LuaHelper.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"

using engine::GameObject;
using engine::LogType;
using engine::Variant;

namespace {

// Carries no data: the lookups below need just its registered name and the identity of the
// instances.
struct ProbePart : engine::Component {
    static void Bind(engine::TypeBuilder<ProbePart>& b) { b.Base<engine::Component>().AsComponent(); }
};

class LuaHelperTest : public ScriptHostTest {
protected:
    // Runs before each test, so registering the type sits behind a once_flag that lasts for the
    // whole process. The type is registered before Boot, so the scripts of the new host can
    // already look it up by name.
    void SetUp() override {
        static std::once_flag once;
        std::call_once(once, [] { engine::Register<ProbePart>("Tests.ProbePart"); });
        ScriptHostTest::SetUp();
        host = Boot();
        // The fixture's recorder: every argument's text, for the factories' delegates.
        host->DoString(R"(
            function describe(...)
                local parts = {}
                for i = 1, select('#', ...) do
                    local v = select(i, ...)
                    if type(v) == 'userdata' then parts[#parts + 1] = v.name
                    elseif type(v) == 'table' then parts[#parts + 1] = v.x .. ',' .. v.y
                    elseif type(v) == 'string' then parts[#parts + 1] = 's' .. #v .. ':' .. v:gsub('%z', '0')
                    else parts[#parts + 1] = tostring(v) end
                end
                return table.concat(parts, ' ')
            end
            function MakeDelegate(factory)
                return LuaHelper[factory](function(...) got = describe(...); return 'ignored' end)
            end
        )");
    }
    // The host goes first, while the engine state that the base fixture takes down is still there.
    void TearDown() override {
        host.reset();
        ScriptHostTest::TearDown();
    }
    // Publishes an engine object as a script global. A null pointer becomes an empty Variant,
    // which the scripts read as nil.
    void Set(const char* name, engine::Object* object) {
        host->SetValue(name, object ? Variant(engine::MakeObjectRef(object)) : Variant());
    }
    // Compiles the text with the scripts' own loadstring, runs it and gives back the first value,
    // or an empty Variant when the chunk returns nothing. The text must compile and needs its own
    // `return`, because the first result of loadstring is used as a function straight away.
    Variant Eval(const std::string& code) {
        auto results = host->CallFunction("loadstring", {code});
        auto fn = results->front().AsFunction();
        auto values = fn->Call({});
        return values.empty() ? Variant() : values.front();
    }
    // Booted anew for each test and released in TearDown; a test may call Destroy on it earlier
    // and keep the pointer.
    std::unique_ptr<ScriptHost> host;
};

// Wraps a script delegate in a std::function, so that a test calls it with C++ arguments and the
// engine's conversions run on the way. Sig cannot be deduced from a Variant and has to be written
// out.
template <class Sig>
std::function<Sig> Typed(const Variant& delegate) {
    return engine::Conv<std::function<Sig>>::FromCallable(delegate.AsFunction());
}

// Root has ChildA and ChildB below it, and Grandchild hangs under ChildA. Root has no ProbePart of
// its own, so a plain GetComponent on it gives nil while the search through children finds partA.
// The search begins at the object itself, which is why grandchild finds its own part.
TEST_F(LuaHelperTest, LooksUpComponentsByTypeName) {
    GameObject& root = GameObject::Create("Root");
    GameObject& childA = GameObject::Create("ChildA", &root);
    GameObject& childB = GameObject::Create("ChildB", &root);
    GameObject& grandchild = GameObject::Create("Grandchild", &childA);
    ProbePart* partA = childA.AddComponent<ProbePart>();
    ProbePart* partGrand = grandchild.AddComponent<ProbePart>();
    childB.AddComponent<ProbePart>();
    childB.SetActive(false);  // inactive children are not searched
    Set("root", &root);
    Set("childA", &childA);
    Set("grandchild", &grandchild);
    Set("partA", partA);
    Set("partGrand", partGrand);

    // `expected` is compared as a Variant, so the type counts as well as the value: a row that
    // yields a number needs a number here, not its text.
    struct Case {
        const char* expression;
        Variant expected;
    };
    // The plural lookup gives "2true": two parts, in tree order, without the one on the inactive
    // ChildB. GetAllChild differs in three ways: it lists direct children alone, it includes
    // inactive ones ("2ChildAChildB"), and for an object without children it gives an empty table
    // where the component search gives nil.
    const Case cases[] = {
        {"LuaHelper.GetComponent(childA, 'Tests.ProbePart') == partA", true},
        {"LuaHelper.GetComponent(childA, 'ProbePart') == partA", true},
        {"LuaHelper.GetComponent(root, 'Tests.ProbePart') == nil", true},
        {"LuaHelper.GetComponent(nil, 'Tests.ProbePart') == nil", true},
        {"LuaHelper.GetComponentInChildren(root, 'Tests.ProbePart') == partA", true},
        {"LuaHelper.GetComponentInChildren(grandchild, 'Tests.ProbePart') == partGrand", true},
        {"LuaHelper.GetComponentInChildren(root, 'No.Such') == nil", true},
        {"LuaHelper.GetComponentInChildren(nil, 'Tests.ProbePart') == nil", true},
        {"local all = LuaHelper.GetComponentsInChildren(root, 'Tests.ProbePart') return #all .. tostring(all[1] == partA and all[2] == partGrand)",
         "2true"},
        {"return LuaHelper.GetComponentsInChildren(root, 'No.Such') == nil", true},
        {"return LuaHelper.GetComponentsInChildren(nil, 'Tests.ProbePart') == nil", true},
        {"local c = LuaHelper.GetAllChild(root) return #c .. c[1].gameObject.name .. c[2].gameObject.name", "2ChildAChildB"},
        {"return #LuaHelper.GetAllChild(grandchild)", 0},
        {"return LuaHelper.GetType('Com.Vossa.Framework.Utils.LuaHelper').Name", "LuaHelper"},
        {"return LuaHelper.GetType('Tests.ProbePart').FullName", "Tests.ProbePart"},
        {"return LuaHelper.GetType('LuaHelper') == nil", true},  // full names only
        {"return LuaHelper.GetType('No.Such') == nil", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        std::string code = c.expression;
        // A bare comparison gets `return` put in front to become a chunk with a result. Rows that
        // start with `return` or `local` are whole chunks already and would not compile with a
        // second one.
        if (code.rfind("return", 0) != 0 && code.rfind("local", 0) != 0) code = "return " + code;
        EXPECT_EQ(Eval(code), c.expected);
    }

    // A destroyed object arrives as null.
    engine::DestroyImmediate(childA);
    // The global childA still refers to the destroyed object, yet the lookup answers nil instead
    // of raising an error.
    EXPECT_EQ(Eval("return LuaHelper.GetComponent(childA, 'Tests.ProbePart') == nil"), Variant(true));
    // Of the two children only ChildB is left, and it is counted although it is inactive.
    EXPECT_EQ(Eval("return #LuaHelper.GetAllChild(root)"), Variant(1));
}

// MakeDelegate wraps a script function that stores the text of its arguments in `got`. Comparing
// that text checks number, order and type together. The script function also returns a value,
// which the void signatures must tolerate.
TEST_F(LuaHelperTest, FactoriesMakeDelegatesThatPassTheirArgumentsInOrder) {
    GameObject& go = GameObject::Create("Root");
    engine::Texture2D texture(2, 2);
    texture.set_name("Tex");
    struct Case {
        const char* factory;
        std::function<void(const Variant&)> invoke;
        const char* seen;
    };
    // Stands in for a vector: describe prints a table as its x and y, here "1,2".
    engine::Table vector;
    vector.Set("x", 1);
    vector.Set("y", 2);
    // The null asset is expected as "nil" and not as "", because describe counts its arguments
    // with select('#'), which includes nils. The bytes 0x00 0x41 give "s2:0A": length two, with
    // the zero byte shown as '0', so a zero byte does not end the string early.
    const Case cases[] = {
        {"Action", [](const Variant& d) { Typed<void()>(d)(); }, ""},
        {"OnFinished", [](const Variant& d) { Typed<void()>(d)(); }, ""},
        {"EventDelegate", [](const Variant& d) { Typed<void()>(d)(); }, ""},
        {"OnDragNotification", [](const Variant& d) { Typed<void()>(d)(); }, ""},
        {"Callback", [](const Variant& d) { Typed<void()>(d)(); }, ""},
        {"VoidDelegate", [&](const Variant& d) { Typed<void(GameObject*)>(d)(&go); }, "Root"},
        {"BoolDelegate", [&](const Variant& d) { Typed<void(GameObject*, bool)>(d)(&go, true); }, "Root true"},
        {"ObjectDelegate", [&](const Variant& d) { Typed<void(GameObject*, int32_t)>(d)(&go, 3); }, "Root 3"},
        {"VectorDelegate", [&](const Variant& d) { Typed<void(GameObject*, const Variant&)>(d)(&go, Variant(vector)); }, "Root 1,2"},
        {"CallbackInt", [](const Variant& d) { Typed<void(int32_t)>(d)(-7); }, "-7"},
        {"CallbackFloat", [](const Variant& d) { Typed<void(float)>(d)(0.5f); }, "0.5"},
        {"CallbackAsset", [](const Variant& d) { Typed<void(engine::Object*)>(d)(nullptr); }, "nil"},
        {"CallbackObject", [&](const Variant& d) { Typed<void(GameObject*)>(d)(&go); }, "Root"},
        {"CallbackTex2D", [&](const Variant& d) { Typed<void(engine::Texture2D*)>(d)(&texture); }, "Tex"},
        {"CallbackBytes", [](const Variant& d) { Typed<void(const std::vector<uint8_t>&)>(d)({0x00, 0x41}); }, "s2:0A"},
        {"CallbackString", [](const Variant& d) { Typed<void(const std::string&)>(d)("text"); }, "s4:text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factory);
        // Cleared to nil so that a result left by the previous factory cannot pass. The rows
        // without arguments expect "", which differs from nil, so a delegate that did not run
        // fails there too.
        host->SetValue("got", Variant());
        auto made = host->CallFunction("MakeDelegate", {c.factory});
        ASSERT_TRUE(made && made->size() == 1u);
        ASSERT_TRUE(made->front().IsFunction());
        c.invoke(made->front());
        EXPECT_EQ(host->GetValue("got"), Variant(c.seen));
        // A nil handler yields one nil, not a delegate around nothing.
        EXPECT_EQ(host->CallFunction("LuaHelper." + std::string(c.factory), {Variant()}), std::vector<Variant>{Variant()});
    }
}

// Both factories pass the script error on to the C++ caller and leave one crash report; the extra
// log line with the result code belongs to Action alone.
TEST_F(LuaHelperTest, AFailingPlainActionAlsoLogsTheLuaResultCode) {
    struct Case {
        const char* factory;
        bool logsCode;
    };
    for (const Case c : {Case{"Action", true}, Case{"Callback", false}}) {
        SCOPED_TRACE(c.factory);
        // Exactly one crash report is expected in each round, so the calls recorded in the round
        // before are dropped first.
        host::Activity::Current().ClearCalls();
        host->DoString("failing = LuaHelper." + std::string(c.factory) + "(function() error('boom') end)");
        auto delegate = Typed<void()>(host->GetValue("failing"));
        testsupport::ConsoleCapture console;
        EXPECT_THROW(delegate(), engine::ScriptError);
        EXPECT_EQ(HasLine(console, LogType::Log, "lua pcall return error code = 2"), c.logsCode);
        ASSERT_EQ(CrashReports().size(), 1u);
        EXPECT_NE(CrashReports()[0].find("boom"), std::string::npos);
    }
    // After the host is gone the delegate does nothing.
    auto delegate = Typed<void()>(host->GetValue("failing"));
    // The delegate was fetched while the host was alive, and `failing` still held the function of
    // the last round, Callback. That function would raise 'boom' if it ran, so the quiet call
    // below shows that it does not run.
    host->Destroy();
    testsupport::ConsoleCapture console;
    EXPECT_NO_THROW(delegate());
    EXPECT_TRUE(HasLine(console, LogType::Warning, "after that state was destroyed"));
}

}  // namespace

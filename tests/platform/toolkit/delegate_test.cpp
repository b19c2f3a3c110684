// Delegates: single-cast assignment replaces, multicast subscription adds and removes, and calls
// stay safe while handlers change the delegate or destroy its owner.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UIEventListener.h"

using engine::Variant;
using toolkit::Delegate;
using toolkit::EventDelegate;

namespace {

class DelegateTest : public toolkit_test::ToolkitTest {};

TEST_F(DelegateTest, SetReplacesAddAppendsRemoveTakesOneOut) {
    std::vector<std::string> log;
    Delegate<int> d;
    EXPECT_FALSE(d);
    d.Set([&](int v) { log.push_back("a" + std::to_string(v)); });
    d.Set([&](int v) { log.push_back("b" + std::to_string(v)); });  // replaces a
    // Add appends to the handler left by Set, and calls run in that order: b, c, d. The token is
    // what Remove needs later.
    const auto c = d.Add([&](int v) { log.push_back("c" + std::to_string(v)); });
    d.Add([&](int v) { log.push_back("d" + std::to_string(v)); });
    d(1);
    EXPECT_TRUE(d.Remove(c));
    // A token works once; a second removal finds nothing and returns false.
    EXPECT_FALSE(d.Remove(c));
    d(2);
    d.Set(nullptr);
    // Calling an empty delegate does nothing, so no entry with 3 appears.
    d(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "c1", "d1", "b2", "d2"}));
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(d.Add(nullptr), 0u);
}

TEST_F(DelegateTest, HandlersChangingTheDelegateDuringACall) {
    std::vector<std::string> log;
    EventDelegate d;
    // Declared first because the handler captures it by reference; it gets its value below, before
    // the first call.
    EventDelegate::Token second = 0;
    d.Add([&] {
        log.push_back("first");
        d.Remove(second);  // not called any more in this call
        d.Add([&] { log.push_back("added"); });  // runs from the next call on
    });
    second = d.Add([&] { log.push_back("second"); });
    d();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    // This call subscribes another "added", which again waits, so the log shows one.
    d();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST_F(DelegateTest, AHandlerMayDestroyTheDelegatesOwner) {
    auto& go = Make("Button");
    auto* button = go.AddComponent<toolkit::UIButton>();
    int calls = 0;
    button->onClick.Add([&] {
        ++calls;
        // The button is gone from here on while its onClick is still running. The handlers of this
        // call outlive it, so the second one runs and calls reaches 2; button must not be used
        // again.
        engine::DestroyImmediate(*button);
    });
    button->onClick.Add([&] { ++calls; });
    button->ExecuteOnClick();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(toolkit::UIButton::current, nullptr);
}

TEST_F(DelegateTest, AFailingHandlerEndsTheCallAndReachesTheCaller) {
    EventDelegate d;
    int after = 0;
    d.Add([] { throw std::runtime_error("handler failed"); });
    d.Add([&] { ++after; });
    // The exception leaves the call at the first handler, so the second never runs.
    EXPECT_THROW(d(), std::runtime_error);
    EXPECT_EQ(after, 0);
}

TEST_F(DelegateTest, ScriptsAssignDelegatesAsFunctionValuedProperties) {
    auto& go = Make("Item");
    auto* listener = toolkit::UIEventListener::Get(go);
    std::vector<std::string> log;
    listener->onClick.Add([&](engine::GameObject*) { log.push_back("native"); });

    const engine::ObjectRef self = engine::MakeObjectRef(listener);
    EXPECT_TRUE(engine::TypeRegistry::GetProperty(self, "onClick").IsFunction());
    // The script side gets its arguments as variants; args[0] is the clicked object, turned back
    // into a GameObject.
    const engine::FunctionRef script = engine::MakeNativeFunction([&](std::span<const Variant> args) {
        log.push_back("script " + engine::FromVariant<engine::GameObject*>(args[0])->name());
        return std::vector<Variant>{};
    });
    // Assigning replaces what was there, as a script's `listener.onClick = fn` does.
    engine::TypeRegistry::SetProperty(self, "onClick", Variant(script));
    // The native handler added above is gone, since assignment acts like Set and not like Add.
    listener->OnClick();
    EXPECT_EQ(log, (std::vector<std::string>{"script Item"}));

    // Reading gives a function that runs the current handlers.
    const Variant read = engine::TypeRegistry::GetProperty(self, "onClick");
    ASSERT_TRUE(read.IsFunction());
    // The span only points at arg, so arg has to live until the call returns.
    const Variant arg(engine::MakeObjectRef(&go));
    read.AsFunction()->Call(std::span<const Variant>(&arg, 1));
    EXPECT_EQ(log.back(), "script Item");

    engine::TypeRegistry::SetProperty(self, "onClick", Variant());
    EXPECT_TRUE(listener->onClick.empty());
    // An empty delegate reads as nil, not as a function that does nothing.
    EXPECT_TRUE(engine::TypeRegistry::GetProperty(self, "onClick").IsNil());
}

}  // namespace

#pragma once
// The toolkit's delegates: one type for both uses the screens rely on.
//
// - Single-cast: Set(fn) replaces whatever was there (a script assigning `listener.onClick = fn`,
//   a message box making a tween's finish handler its show step).
// - Multicast: Add(fn) appends and answers a token, Remove(token) takes that handler out again
//   (a component subscribing to a scroll view's drag notifications next to others).
// Invoking calls the handlers in the order they were added. A handler added during the call runs
// from the next call on; one removed during the call (by itself or another) is not called any more.
// The delegate may be destroyed by one of its own handlers (a handler destroying the component that
// owns it): the call in progress finishes safely. An exception from a handler ends the call and
// reaches the caller.
//
// For the scripts a delegate is a function-valued property: reading it gives a function that calls
// the current handlers (nil when there are none), writing it is Set (nil clears).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/TypeBuilder.h"

namespace toolkit {

template <class... A>
class Delegate {
public:
    using Function = std::function<void(A...)>;
    using Token = std::uint64_t;

    Delegate() : state_(std::make_shared<State>()) {}
    Delegate(const Delegate& other) : state_(std::make_shared<State>(*other.state_)) {}
    Delegate& operator=(const Delegate& other) {
        if (this != &other) state_ = std::make_shared<State>(*other.state_);
        return *this;
    }

    // 0 (and nothing added) for an empty function.
    Token Add(Function fn) {
        if (!fn) return 0;
        const Token token = ++state_->next;
        state_->handlers.push_back({token, std::make_shared<Function>(std::move(fn))});
        return token;
    }
    bool Remove(Token token) {
        auto& h = state_->handlers;
        for (auto it = h.begin(); it != h.end(); ++it) {
            if (it->token == token) {
                h.erase(it);
                return true;
            }
        }
        return false;
    }
    // Replaces every handler; an empty function clears.
    Token Set(Function fn) {
        Clear();
        return Add(std::move(fn));
    }
    void Clear() { state_->handlers.clear(); }

    bool empty() const { return state_->handlers.empty(); }
    size_t size() const { return state_->handlers.size(); }
    explicit operator bool() const { return !empty(); }

    void Invoke(A... args) const {
        const std::shared_ptr<State> state = state_;  // survives the owner's destruction
        const std::vector<Handler> snapshot = state->handlers;
        for (const Handler& h : snapshot) {
            if (!state->Contains(h.token)) continue;
            const std::shared_ptr<Function> fn = h.fn;
            (*fn)(args...);
        }
    }
    void operator()(A... args) const { Invoke(args...); }

    // One function calling the handlers registered now (later changes to the delegate do not
    // reach it); empty when there are none.
    Function AsFunction() const {
        if (empty()) return {};
        auto snapshot = std::make_shared<Delegate>(*this);
        return [snapshot](A... args) { snapshot->Invoke(args...); };
    }

private:
    struct Handler {
        Token token;
        std::shared_ptr<Function> fn;
    };
    struct State {
        std::vector<Handler> handlers;
        Token next = 0;
        bool Contains(Token t) const {
            for (const Handler& h : handlers) {
                if (h.token == t) return true;
            }
            return false;
        }
    };
    std::shared_ptr<State> state_;
};

// The toolkit's plain event callback list (button clicks, tween and typewriter finishes, input
// changes and submits, progress changes, spring and scroll notifications).
using EventDelegate = Delegate<>;
// One handler of it (also the spring's finished and the scroll view's drag notifications).
using EventCallback = std::function<void()>;

// Registers a delegate member as a function-valued property (see above).
template <class T, class... A>
void BindDelegate(engine::TypeBuilder<T>& b, std::string name, Delegate<A...> T::*member) {
    b.Property(
        std::move(name), [member](T& t) { return (t.*member).AsFunction(); },
        [member](T& t, std::function<void(A...)> fn) { (t.*member).Set(std::move(fn)); });
}

}  // namespace toolkit

#pragma once
// A script function held from C++: a registry reference plus the link to its state. The link
// outlives the state, so a function called after the state closed can tell and do nothing.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/Variant.h"

namespace lua {

class State;

// The calling thread's mark: its address differs between live threads, and it is cheaper to read
// on every call than the thread's id.
inline const void* ThisThreadMark() {
    static thread_local const char mark = 0;
    return &mark;
}

// Shared by a state and every function it handed out.
struct StateLink {
    std::mutex mutex;        // guards `state` against readers on other threads and `pending`
    State* state = nullptr;  // null once the state is closed
    uint64_t generation = 0;
    const void* owner = nullptr;  // the ThisThreadMark of the thread that runs the state
    std::vector<int> pending;  // references dropped on other threads
};

class ScriptFunction final : public engine::Callable {
public:
    ScriptFunction(std::shared_ptr<StateLink> link, int ref) : link_(std::move(link)), ref_(ref) {}
    ~ScriptFunction() override;

    // Calls the function in protected mode with the state's message handler. A failure throws
    // engine::ScriptError. After the state closed, or off its thread: logs and returns nothing.
    std::vector<engine::Variant> Call(std::span<const engine::Variant> args) override;
    // The same Lua function of the same state (compared raw, on the state's thread; elsewhere, or
    // once the state is closed, only the same reference counts).
    bool SameFunction(const engine::Callable& other) const override;
    void CallTyped(const engine::TypedCall& call) override;

    uint64_t generation() const { return link_->generation; }
    bool BelongsTo(const State& state) const;
    int ref() const { return ref_; }

private:
    // The state to run on, or null (logged) when the call must be dropped.
    State* CallableState() const {
        State* state = link_->state;
        if (state && ThisThreadMark() == link_->owner) [[likely]] return state;
        DropCall();
        return nullptr;
    }
    void DropCall() const;
    std::shared_ptr<StateLink> link_;
    int ref_;
};

}  // namespace lua

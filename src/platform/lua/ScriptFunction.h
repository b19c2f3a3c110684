#pragma once
// A script function held from C++: a registry reference plus the link to its state. The link
// outlives the state, so a function called after the state closed can tell and do nothing.
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/Variant.h"

namespace lua {

class State;

// Shared by a state and every function it handed out.
struct StateLink {
    std::mutex mutex;        // guards `state` against readers on other threads and `pending`
    State* state = nullptr;  // null once the state is closed
    uint64_t generation = 0;
    std::thread::id owner;   // the thread that runs the state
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

    uint64_t generation() const { return link_->generation; }
    bool BelongsTo(const State& state) const;
    int ref() const { return ref_; }

private:
    std::shared_ptr<StateLink> link_;
    int ref_;
};

}  // namespace lua

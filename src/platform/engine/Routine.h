#pragma once
// Routines: work of a component that waits across frames, written as C++20 coroutines.
//
//   engine::Routine Blink(Lamp& lamp) {
//       for (;;) {
//           lamp.on = !lamp.on;
//           co_await engine::WaitForSeconds{0.5};   // scaled game time
//       }
//   }
//   RoutineHandle h = component.StartRoutine(Blink(lamp));
//
// A routine runs at once up to its first wait (as the engine does), then is resumed by the frame
// loop in the routine phase (after Update, before LateUpdate), or at the end of the frame for
// WaitForEndOfFrame. Awaitables:
//   co_await NextFrame{}                      resume in the next frame
//   co_await WaitForSeconds{s}                scaled time (Time::timeScale) has advanced by s
//   co_await WaitForSecondsRealtime{s}        real time since start-up has advanced by s
//   co_await WaitUntil{[&]{ return done; }}   checked once per frame, starting in the next frame
//   co_await WaitForEndOfFrame{}              the end of this frame
//   co_await handle                           another routine has ended (finished or stopped)
//   co_await OtherRoutine()                   starts it on the same component and waits for it
// Every wait except the end of frame and a finished routine lasts at least until the next frame.
// A routine belongs to its component: stopping it (StopRoutine, StopAllRoutines, from anywhere, also
// from inside one of that component's routines), destroying the component, or deactivating its object
// ends it; a routine that is running when stopped ends at its next wait. An exception that escapes a
// routine ends it and is logged.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
class Routine;
class RoutineHandle;

namespace detail {

struct RoutineState;

enum class WaitKind { None, NextFrame, ScaledTime, RealTime, Predicate, OtherRoutine, EndOfFrame };

struct Wait {
    WaitKind kind = WaitKind::None;
    int frame = 0;          // frame in which the routine suspended
    double until = 0;       // ScaledTime / RealTime deadline
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> other;
};

struct RoutinePromise;

}  // namespace detail

// The coroutine type. Holds the routine until StartRoutine takes it; an unstarted routine that is
// dropped never runs.
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// A started routine, as seen by its starter. Empty when the routine could not start.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : state_(std::move(state)) {}

    explicit operator bool() const { return static_cast<bool>(state_); }
    // Finished, stopped, or never started.
    bool done() const;
    void Stop() const;
    // A paused routine is not resumed; its wait goes on counting, so a wait that ran out while it
    // was paused ends in the first frame after it is unpaused.
    void SetPaused(bool paused) const;
    bool paused() const;

    // co_await handle: wait until this routine has ended.
    bool await_ready() const noexcept { return done(); }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const noexcept {}

    const std::shared_ptr<detail::RoutineState>& state() const { return state_; }

private:
    std::shared_ptr<detail::RoutineState> state_;
};

namespace detail {

// Shared by the scheduler, the handles and the coroutine frame.
struct RoutineState {
    Routine::Handle frame;
    Component* owner = nullptr;
    bool running = false;   // the coroutine is on the stack right now
    bool stopped = false;
    bool finished = false;
    bool paused = false;
    Wait wait;

    bool ended() const { return stopped || finished; }
};

struct RoutinePromise {
    RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept;
    void return_void() {}
    void unhandled_exception();

    template <class A>
    A&& await_transform(A&& awaitable) {
        return std::forward<A>(awaitable);
    }
    // co_await SubRoutine(): start it on the same component and wait for it.
    RoutineHandle await_transform(Routine&& routine);

    void Suspend(Wait wait);
};

}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h);
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine

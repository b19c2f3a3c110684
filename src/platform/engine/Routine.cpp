/*
 * Schedules coroutines that belong to components. StartRoutine wraps the coroutine in a shared
 * RoutineState, lists it in the world and runs it to its first wait; each awaitable records a Wait
 * through the promise's Suspend, and RunRoutines later resumes the states whose wait is Ready.
 * Stopping marks the state and destroys the frame, or leaves that to ResumeRoutine if the
 * coroutine is on the stack. States with no frame stay listed until the end of a RunRoutines pass,
 * so code that walks the list meanwhile must skip them.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/World.h"

namespace engine {

using detail::RoutineState;
using detail::W;
using detail::Wait;
using detail::WaitKind;

namespace {

// Frame times are sums of many small steps; a deadline met to within rounding counts as met.
constexpr double kTimeSlack = 1e-9;

// The handle is cleared before destroy(), because destructors of the coroutine's locals may run
// code that reaches this state again; it then finds no frame and does not destroy it twice.
void DestroyFrame(RoutineState& s) {
    if (auto frame = std::exchange(s.frame, {})) frame.destroy();
}

void StopState(RoutineState& s) {
    if (s.ended()) return;
    s.stopped = true;
    s.owner = nullptr;
    // A routine on the stack right now (the caller may be inside it) ends when it next suspends.
    if (!s.running) DestroyFrame(s);
}

std::string OwnerName(const RoutineState& s) {
    return s.owner ? "'" + s.owner->gameObject().name() + "'" : "a destroyed component";
}

// Decides whether a wait is over in the given phase. The strict frame > w.frame makes even
// WaitForSeconds{0} last until the next frame. A predicate that throws stops its routine, as it
// would otherwise throw again on each check.
bool Ready(RoutineState& s, bool endPhase) {
    const Wait& w = s.wait;
    const int frame = Time::frameCount();
    switch (w.kind) {
        case WaitKind::None: return false;
        case WaitKind::NextFrame: return !endPhase && frame > w.frame;
        case WaitKind::ScaledTime: return !endPhase && frame > w.frame && Time::time() + kTimeSlack >= w.until;
        case WaitKind::RealTime:
            return !endPhase && frame > w.frame && Time::realtimeSinceStartup() + kTimeSlack >= w.until;
        case WaitKind::Predicate:
            if (endPhase || frame <= w.frame) return false;
            try {
                return !w.predicate || w.predicate();
            } catch (const std::exception& e) {
                Console::Write(LogType::Exception, "A routine's wait condition on " + OwnerName(s) + " threw: " + e.what());
            } catch (...) {
                Console::Write(LogType::Exception, "A routine's wait condition on " + OwnerName(s) + " threw");
            }
            StopState(s);
            return false;
        // No frame test here: a waiter may go on in the same frame. This also catches routines
        // that were stopped, which ResumeRoutine does not announce to their waiters.
        case WaitKind::OtherRoutine: return !endPhase && (!w.other || w.other->ended());
        case WaitKind::EndOfFrame: return endPhase && frame >= w.frame;
    }
    return false;
}

}  // namespace

// ---- Routine ----

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without the self check, a self-move would destroy the frame it is meant to keep.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// ---- RoutineHandle ----

bool RoutineHandle::done() const { return !state_ || state_->ended(); }

void RoutineHandle::Stop() const {
    if (state_) StopState(*state_);
}

void RoutineHandle::SetPaused(bool paused) const {
    if (state_) state_->paused = paused;
}

bool RoutineHandle::paused() const { return state_ && state_->paused; }

void RoutineHandle::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    Wait wait;
    wait.kind = WaitKind::OtherRoutine;
    wait.other = state_;
    h.promise().Suspend(std::move(wait));
}

// ---- promise ----

namespace detail {

// Staying suspended here keeps the frame alive after the body ends, so ResumeRoutine can still ask
// done() and then destroy it.
std::suspend_always RoutinePromise::final_suspend() noexcept {
    if (state) state->finished = true;
    return {};
}

// Logs and swallows the exception. Control then goes on to final_suspend, so the routine counts as
// finished and its waiters resume.
void RoutinePromise::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Console::Write(LogType::Exception, "A routine on " + (state ? OwnerName(*state) : std::string("?")) + " threw: " + what);
}

// An empty handle counts as done, so if the sub-routine cannot start, the co_await continues
// without waiting. The same holds if it finishes before its first wait.
RoutineHandle RoutinePromise::await_transform(Routine&& routine) {
    if (!state || !state->owner) return {};
    return state->owner->StartRoutine(std::move(routine));
}

void RoutinePromise::Suspend(Wait wait) {
    const World& w = W();
    wait.frame = Time::frameCount();
    // Waiting for the end of the frame from inside the end of the frame means the next one.
    if (wait.kind == WaitKind::EndOfFrame && w.inEndPhase) ++wait.frame;
    if (state) state->wait = std::move(wait);
}

// Runs one routine up to its next wait or its end, then cleans up. The running flag blocks
// re-entry and tells StopState not to destroy a frame that is executing.
void ResumeRoutine(const std::shared_ptr<RoutineState>& state) {
    std::shared_ptr<RoutineState> s = state;  // the list may change while it runs
    if (!s->frame || s->ended() || s->running || s->paused) return;
    s->running = true;
    // Must come before resume(), during which Suspend stores the next wait; clearing afterwards
    // would lose it.
    s->wait = {};
    s->frame.resume();
    s->running = false;
    // A routine that was stopped while running is suspended but not done, and its frame is
    // destroyed here.
    if (!s->frame.done() && !s->stopped) return;
    DestroyFrame(*s);
    if (!s->finished) return;
    // Routines waiting for this one go on at once, as if the wait had not been there.
    World& w = W();
    // Indexed, because a resumed waiter may start routines and make the vector reallocate.
    for (std::size_t i = 0; i < w.routines.size(); ++i) {
        std::shared_ptr<RoutineState> other = w.routines[i];
        if (other->frame && !other->ended() && !other->running && other->wait.kind == WaitKind::OtherRoutine &&
            other->wait.other == s) {
            ResumeRoutine(other);
        }
    }
}

void RunRoutines(bool endOfFrame) {
    World& w = W();
    // Routines added during the pass lie beyond count and are first checked in a later pass; the
    // size test covers a list that shrinks meanwhile.
    const std::size_t count = w.routines.size();
    for (std::size_t i = 0; i < count && i < w.routines.size(); ++i) {
        std::shared_ptr<RoutineState> s = w.routines[i];
        if (!s->frame || s->ended() || s->running || s->paused) continue;
        if (Ready(*s, endOfFrame)) ResumeRoutine(s);
    }
    std::erase_if(w.routines, [](const std::shared_ptr<RoutineState>& s) { return !s->frame; });
}

void DestroyAllRoutines() {
    World& w = W();
    // The list is taken out first, so destructors run by the frames do not change the vector being
    // walked.
    auto routines = std::move(w.routines);
    w.routines.clear();
    for (auto& s : routines) {
        s->stopped = true;
        s->owner = nullptr;
        if (!s->running) DestroyFrame(*s);
    }
}

}  // namespace detail

// ---- awaitables ----

void NextFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    h.promise().Suspend(Wait{WaitKind::NextFrame});
}

void WaitForSeconds::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    Wait wait{WaitKind::ScaledTime};
    // At time 2.0, waiting 0.5 seconds sets the deadline to 2.5.
    wait.until = Time::time() + seconds;
    h.promise().Suspend(std::move(wait));
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    Wait wait{WaitKind::RealTime};
    wait.until = Time::realtimeSinceStartup() + seconds;
    h.promise().Suspend(std::move(wait));
}

void WaitUntil::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) {
    Wait wait{WaitKind::Predicate};
    wait.predicate = std::move(predicate);
    h.promise().Suspend(std::move(wait));
}

void WaitForEndOfFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const {
    h.promise().Suspend(Wait{WaitKind::EndOfFrame});
}

// ---- on components ----

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine) return {};
    // On this path the routine parameter still owns the coroutine, and its destructor frees the
    // unstarted frame.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying_) {
        Console::Write(LogType::Warning, "StartRoutine: '" + (gameObject_ ? gameObject_->name() : std::string("?")) +
                                             "' is inactive; the routine does not start");
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->frame = routine.Release();
    state->owner = this;
    ranRoutine_ = true;
    state->frame.promise().state = state.get();
    // Listed before its first run, so that a StopAllRoutines call from inside that run can find
    // it.
    W().routines.push_back(state);
    detail::ResumeRoutine(state);
    return RoutineHandle(state);
}

void Component::StopRoutine(const RoutineHandle& routine) {
    // A handle to another component's routine is ignored, as is one already stopped, whose owner
    // is null.
    if (routine && routine.state()->owner == this) StopState(*routine.state());
}

void Component::StopAllRoutines() { ObjectLifetime::StopRoutinesOf(*this); }

void ObjectLifetime::StopRoutinesOf(Component& component) {
    // Most components never start one; the walk is over every live routine.
    if (!component.ranRoutine_) return;
    detail::World& w = W();
    // StopState may run destructors that alter the list, hence the index and the copied pointer.
    for (std::size_t i = 0; i < w.routines.size(); ++i) {
        std::shared_ptr<RoutineState> s = w.routines[i];
        if (s->owner == &component) StopState(*s);
    }
}

}  // namespace engine

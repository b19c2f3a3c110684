/*
 * Plays named clips against the game clock and sends their events as messages to the animator's
 * object. The text lists are parsed into states, events and transitions; Play or a transition
 * picks the current state through Enter, and Update then moves time_ on and lets Fire send what
 * has come due. time_ and fired_ describe the current pass through the clip and must be reset
 * together. Transitions are followed inside SetTrigger and SetBool, not from Update, so a new
 * transition has no effect until one of these is called.
 */
#include "platform/engine/Animator.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

namespace {
// Cuts into at most "most" parts; the last keeps any further separators, so a:b:c:d with a limit
// of 3 gives a, b and c:d. Even empty text yields one part, which is why callers may read parts[0]
// unchecked.
std::vector<std::string> SplitAt(const std::string& text, char sep, std::size_t most) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (parts.size() + 1 < most) {
        const std::size_t at = text.find(sep, from);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::string Number(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void Warn(const std::string& text) { Console::Write(LogType::Warning, text); }
}  // namespace

void Animator::AddState(std::string name, float length, bool loop) {
    // A negative length is stored as 0.
    states_.push_back({std::move(name), std::max(length, 0.f), loop, {}});
}

bool Animator::AddEvent(const std::string& state, float time, std::string method, std::string param) {
    auto it = std::find_if(states_.begin(), states_.end(), [&](const State& s) { return s.name == state; });
    if (it == states_.end()) return false;
    Event e{time, std::move(method), std::move(param)};
    // upper_bound puts an event behind those of the same time, so equal times fire in the order
    // they were added. Fire depends on the sorting, since it stops at the first event still to
    // come.
    auto at = std::upper_bound(it->events.begin(), it->events.end(), e.time, [](float t, const Event& x) { return t < x.time; });
    it->events.insert(at, std::move(e));
    return true;
}

void Animator::AddTransition(std::string parameter, std::string state) { transitions_.emplace_back(std::move(parameter), std::move(state)); }

std::vector<std::string> Animator::states() const {
    std::vector<std::string> out;
    for (const State& s : states_) out.push_back(s.name + ":" + Number(s.length) + (s.loop ? ":loop" : ""));
    return out;
}

void Animator::set_states(const std::vector<std::string>& specs) {
    // Dropping the states drops their events too. Those from the text list are rebuilt below from
    // eventSpecs_; events given straight to AddEvent are not recorded there and are gone.
    states_.clear();
    for (const std::string& spec : specs) {
        const auto parts = SplitAt(spec, ':', 3);
        AddState(parts[0], parts.size() > 1 ? std::strtof(parts[1].c_str(), nullptr) : 0.f, parts.size() > 2 && parts[2] == "loop");
    }
    // A template may set the events before the states they belong to.
    if (!eventSpecs_.empty()) set_events(std::vector<std::string>(eventSpecs_));
}

std::vector<std::string> Animator::events() const {
    std::vector<std::string> out;
    for (const State& s : states_)
        for (const Event& e : s.events) out.push_back(s.name + "@" + Number(e.time) + ":" + e.method + (e.param.empty() ? "" : ":" + e.param));
    return out;
}

void Animator::set_events(const std::vector<std::string>& specs) {
    // Stored even when there is no state yet, so that set_states can apply the list later.
    eventSpecs_ = specs;
    for (State& s : states_) s.events.clear();
    if (states_.empty()) return;
    for (const std::string& spec : specs) {
        const auto at = SplitAt(spec, '@', 2);
        if (at.size() < 2) {
            Warn("Animator event without a time: " + spec);
            continue;
        }
        const auto parts = SplitAt(at[1], ':', 3);
        if (parts.size() < 2 || !AddEvent(at[0], std::strtof(parts[0].c_str(), nullptr), parts[1], parts.size() > 2 ? parts[2] : ""))
            Warn("Animator event not added: " + spec);
    }
}

std::vector<std::string> Animator::transitions() const {
    std::vector<std::string> out;
    for (const auto& [p, s] : transitions_) out.push_back(p + ">" + s);
    return out;
}

void Animator::set_transitions(const std::vector<std::string>& specs) {
    transitions_.clear();
    for (const std::string& spec : specs) {
        const auto parts = SplitAt(spec, '>', 2);
        if (parts.size() == 2) AddTransition(parts[0], parts[1]);
    }
}

const Animator::State* Animator::Find(const std::string& name) const {
    for (const State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animator::Ready(const char* what, const std::string& name) const {
    if (isInitialized()) return true;
    Warn(std::string("Animator is not initialized: ") + what + " " + name + " on " + gameObject().name() + " ignored");
    return false;
}

void Animator::Enter(const std::string& state) {
    current_ = state;
    time_ = 0;
    // Events at the very start fire with the first step.
    fired_ = 0;
}

void Animator::Play(const std::string& state) {
    if (!Ready("Play", state)) return;
    if (!Find(state)) {
        Warn("Animator has no state " + state + " on " + gameObject().name());
        return;
    }
    Enter(state);
}

void Animator::SetTrigger(const std::string& name) {
    if (!Ready("SetTrigger", name)) return;
    bools_[name] = true;
    // The value lives in bools_ like any bool; triggers_ only marks the name as one to be used up.
    // If no transition takes it now, it stays true and a later SetTrigger or SetBool call can
    // still take it, unless ResetTrigger comes first.
    triggers_.insert(name);
    FollowTransitions();
}
void Animator::ResetTrigger(const std::string& name) {
    if (Ready("ResetTrigger", name)) bools_[name] = false;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (!Ready("SetBool", name)) return;
    bools_[name] = value;
    FollowTransitions();
}
void Animator::SetInteger(const std::string& name, int value) {
    // Kept for GetInteger only: transitions look at bools_ alone, so integers and floats never
    // change the state.
    if (Ready("SetInteger", name)) ints_[name] = value;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (Ready("SetFloat", name)) floats_[name] = value;
}
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

// A set trigger is used up by the transition it takes; a true bool leads there while it stays true.
void Animator::FollowTransitions() {
    // The first usable transition in list order wins, and a call takes one at most. One that leads
    // to the current state is passed over without using up its trigger.
    for (const auto& [parameter, state] : transitions_) {
        auto it = bools_.find(parameter);
        if (it == bools_.end() || !it->second || state == current_ || !Find(state)) continue;
        const bool isTrigger = triggers_.contains(parameter);
        Enter(state);
        if (isTrigger) it->second = false;
        return;
    }
}

float Animator::normalizedTime() const {
    const State* s = Find(current_);
    if (!s) return 0;
    // A clip without length counts as finished at once, which also avoids a division by zero.
    return s->length > 0 ? time_ / s->length : 1.f;
}

bool Animator::IsPlaying() const {
    const State* s = Find(current_);
    return s && (s->loop || time_ < s->length);
}


void Animator::Fire(const State& state, float upTo) {
    // Each event goes once per pass through the clip; a handler may change the state.
    const std::string name = state.name;
    while (fired_ < state.events.size() && state.events[fired_].time <= upTo) {
        // Counted and copied before sending, because the handler may call Play, which resets
        // fired_.
        const Event e = state.events[fired_++];
        gameObject().SendMessage(e.method, e.param);
        if (current_ != name) return;
    }
}

void Animator::Update() {
    if (current_.empty() && !states_.empty()) Enter(states_.front().name);
    const State* s = Find(current_);
    if (!s) return;
    const float before = time_;
    // A held clip stops its clock only when its length has passed and all its events are out, so
    // an event timed beyond the length still fires.
    if (!s->loop && before >= s->length && fired_ >= s->events.size()) return;
    time_ += Time::deltaTime() * speed;
    // A long step can cover several passes: with length 1, time_ at 0.9 and a step of 1.3, the sum
    // 2.2 finishes two passes and leaves 0.2 for the third. Length 0 is kept out because the
    // subtraction would never end.
    if (s->loop && s->length > 0) {
        while (time_ >= s->length) {
            Fire(*s, s->length);
            if (current_ != s->name) return;
            time_ -= s->length;
            fired_ = 0;
        }
    }
    Fire(*s, time_);
}

// Scripts shape the controller through the three list properties; AddState, AddEvent and
// AddTransition are not bound.
void Animator::Bind(TypeBuilder<Animator>& b) {
    b.Base<Component>()
        .AsComponent()
        .Property("speed", &Animator::speed)
        .Property("states", &Animator::states, &Animator::set_states)
        .Property("events", &Animator::events, &Animator::set_events)
        .Property("transitions", &Animator::transitions, &Animator::set_transitions)
        .ReadOnly("isInitialized", &Animator::isInitialized)
        .ReadOnly("normalizedTime", &Animator::normalizedTime)
        .ReadOnly("currentState", [](Animator& a) { return a.currentState(); })
        .Method("Play", [](Animator& a, const std::string& s) { a.Play(s); })
        .Method("SetTrigger", [](Animator& a, const std::string& n) { a.SetTrigger(n); })
        .Method("ResetTrigger", [](Animator& a, const std::string& n) { a.ResetTrigger(n); })
        .Method("SetBool", [](Animator& a, const std::string& n, bool v) { a.SetBool(n, v); })
        .Method("SetInteger", [](Animator& a, const std::string& n, int v) { a.SetInteger(n, v); })
        .Method("SetFloat", [](Animator& a, const std::string& n, float v) { a.SetFloat(n, v); })
        .Method("GetBool", [](Animator& a, const std::string& n) { return a.GetBool(n); })
        .Method("GetInteger", [](Animator& a, const std::string& n) { return a.GetInteger(n); })
        .Method("GetFloat", [](Animator& a, const std::string& n) { return a.GetFloat(n); })
        .Method("IsPlaying", [](Animator& a) { return a.IsPlaying(); });
}

}  // namespace engine

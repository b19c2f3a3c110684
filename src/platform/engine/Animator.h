#pragma once
// The animator stand-in: named states, each a clip of a length in seconds, looping or held at its
// end; parameters (bool, int, float, trigger) and transitions to a state when a trigger is set or a
// bool turns true; events at clip times, sent as messages (method, text) to the components of the
// animator's object when the clip's time passes them on the clock (Time::deltaTime × speed).
//
// An animator is initialised while it is awake, enabled and active and has a controller (at least
// one state); otherwise Play and the parameter setters are refused with a warning and change
// nothing. An initialised animator without a state playing enters its first state.
//
// Templates describe the controller with three text lists:
//   "states":      "name:length" or "name:length:loop"; the first is the default state
//   "events":      "state@time:Method" or "state@time:Method:param"
//   "transitions": "parameter>state" (a trigger or bool parameter that leads to state)
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

class Animator : public Component {
public:
    struct Event {
        float time = 0;
        std::string method;
        std::string param;
    };
    struct State {
        std::string name;
        float length = 0;
        bool loop = false;
        std::vector<Event> events;  // ordered by time
    };

    float speed = 1;

    void AddState(std::string name, float length, bool loop = false);
    // False when the state is unknown.
    bool AddEvent(const std::string& state, float time, std::string method, std::string param = {});
    void AddTransition(std::string parameter, std::string state);

    std::vector<std::string> states() const;
    void set_states(const std::vector<std::string>& specs);
    std::vector<std::string> events() const;
    void set_events(const std::vector<std::string>& specs);
    std::vector<std::string> transitions() const;
    void set_transitions(const std::vector<std::string>& specs);

    bool isInitialized() const { return awoken() && isActiveAndEnabled() && !states_.empty(); }
    bool HasState(const std::string& name) const { return Find(name) != nullptr; }

    // Enters the state at its start. Unknown states are refused with a warning.
    void Play(const std::string& state);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    // The state playing now; empty before any.
    const std::string& currentState() const { return current_; }
    // Time in the state over its length: 1 and above once a held clip has ended.
    float normalizedTime() const;
    // A state is running and has not reached the end of a held clip.
    bool IsPlaying() const;

    void Update() override;

    static void Bind(TypeBuilder<Animator>& b);

private:
    const State* Find(const std::string& name) const;
    bool Ready(const char* what, const std::string& name) const;
    void Enter(const std::string& state);
    void FollowTransitions();
    void Fire(const State& state, float upTo);

    std::vector<State> states_;
    std::vector<std::pair<std::string, std::string>> transitions_;
    std::map<std::string, bool, std::less<>> bools_;  // bools and triggers
    std::set<std::string, std::less<>> triggers_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
    std::string current_;
    float time_ = 0;
    std::size_t fired_ = 0;
    std::vector<std::string> eventSpecs_;  // events of this pass through the clip already sent
};

}  // namespace engine

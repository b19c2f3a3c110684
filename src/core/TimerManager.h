#pragma once
// Calls its clients at a fixed interval of game time. Start-up adds none: one exists where a scene
// or template carries it, and ioo.timerManager finds the one on "GameManager".
//
// A tick calls, in list order, every client that is neither stopped nor marked for removal, then
// drops the marked ones. Clients may add or remove clients (themselves too) from inside their
// TimerUpdate: one added during a tick is first called on the next tick, one removed is still held
// until the end of that tick and no longer called afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace Com::Vossa::Framework::Manager {

class TimerBehaviour {
public:
    virtual ~TimerBehaviour() = default;
    virtual void TimerUpdate() = 0;
};

class TimerInfo {
public:
    // target: an object with a component that implements TimerBehaviour.
    TimerInfo(std::string className, engine::GameObject* target) : className(std::move(className)), target(target) {}

    std::int64_t tick = 0;
    bool stop = false;
    bool del = false;  // the delete mark
    std::string className;
    engine::Ref<engine::GameObject> target;
};

class TimerManager : public engine::Component {
public:
    float Interval() const { return interval; }
    // Takes effect at the next StartTimer.
    void SetInterval(float seconds) { interval = seconds; }

    // Runs at once, then every `seconds` of game time, replacing a timer already running.
    void StartTimer(float seconds);
    void StopTimer();

    void AddTimerEvent(const std::shared_ptr<TimerInfo>& info);
    void RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info);
    void StopTimerEvent(const std::shared_ptr<TimerInfo>& info);
    // Clears both marks: a resumed client is called again.
    void ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info);

    const std::vector<std::shared_ptr<TimerInfo>>& objects() const { return objects_; }

    void Start() override;

    static void Bind(engine::TypeBuilder<TimerManager>& b);

private:
    void Run();
    engine::Routine Repeat(float seconds);
    TimerInfo* Listed(const std::shared_ptr<TimerInfo>& info) const;

    float interval = 0;
    std::vector<std::shared_ptr<TimerInfo>> objects_;
    engine::RoutineHandle timer_;
};

}  // namespace Com::Vossa::Framework::Manager

#include "core/TimerManager.h"

#include <algorithm>

#include "core/Const.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Manager {

namespace {

TimerBehaviour* BehaviourOf(const engine::Ref<engine::GameObject>& target) {
    if (!target) return nullptr;
    for (const auto& c : target->components())
        if (auto* b = dynamic_cast<TimerBehaviour*>(c.get())) return b;
    return nullptr;
}

}  // namespace

void TimerManager::Start() { StartTimer(static_cast<float>(Utils::Const::TimerInterval)); }

void TimerManager::StartTimer(float seconds) {
    interval = seconds;
    StopTimer();
    timer_ = StartRoutine(Repeat(seconds));
}

void TimerManager::StopTimer() {
    if (timer_) StopRoutine(timer_);
    timer_ = {};
}

engine::Routine TimerManager::Repeat(float seconds) {
    // Ticks are due at whole multiples of the interval from the start, so late frames do not
    // push the later ticks back.
    const double start = engine::Time::time();
    for (std::int64_t n = 1;; ++n) {
        Run();
        if (seconds > 0) co_await engine::WaitForSeconds{start + static_cast<double>(n) * seconds - engine::Time::time()};
        else co_await engine::NextFrame{};
    }
}

void TimerManager::Run() {
    // By index over the clients held when the tick began: a client may add clients meanwhile.
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count && i < objects_.size(); ++i) {
        std::shared_ptr<TimerInfo> info = objects_[i];
        if (info->del || info->stop) continue;
        if (TimerBehaviour* b = BehaviourOf(info->target)) b->TimerUpdate();
        ++info->tick;
    }
    for (std::size_t i = objects_.size(); i-- > 0;)
        if (objects_[i]->del) objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
}

TimerInfo* TimerManager::Listed(const std::shared_ptr<TimerInfo>& info) const {
    auto it = std::find(objects_.begin(), objects_.end(), info);
    return it == objects_.end() ? nullptr : it->get();
}

void TimerManager::AddTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (info && !Listed(info)) objects_.push_back(info);
}

void TimerManager::RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (TimerInfo* listed = Listed(info)) listed->del = true;
}

void TimerManager::StopTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (TimerInfo* listed = Listed(info)) listed->stop = true;
}

void TimerManager::ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (TimerInfo* listed = Listed(info)) {
        listed->del = false;
        listed->stop = false;
    }
}

void TimerManager::Bind(engine::TypeBuilder<TimerManager>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("Interval", &TimerManager::Interval, &TimerManager::SetInterval)
        .Method("StartTimer", &TimerManager::StartTimer)
        .Method("StopTimer", &TimerManager::StopTimer)
        .Method("AddTimerEvent", &TimerManager::AddTimerEvent)
        .Method("RemoveTimerEvent", &TimerManager::RemoveTimerEvent)
        .Method("StopTimerEvent", &TimerManager::StopTimerEvent)
        .Method("ResumeTimerEvent", &TimerManager::ResumeTimerEvent);
}

}  // namespace Com::Vossa::Framework::Manager

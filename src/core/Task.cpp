/*
 * Runs a routine under a wrapper that looks at the task's flags once a frame. Stop, Pause and
 * Unpause only set flags, so they act when the wrapper next resumes. The wrapper reports the end
 * through the state's callback, which passes it to the owning Task.
 */
#include "core/Task.h"

#include "platform/engine/GameObject.h"

namespace Com::Vossa::Framework::Manager {

namespace {
engine::Ref<TaskManager> singleton;
}

TaskManager* TaskManager::Instance() { return singleton.get(); }

std::shared_ptr<TaskManager::TaskState> TaskManager::CreateTask(engine::Routine routine) {
    if (!singleton) {
        engine::GameObject& object = engine::GameObject::Create("TaskManager");
        singleton = object.AddComponent<TaskManager>();
    }
    return std::make_shared<TaskState>(std::move(routine));
}

void TaskManager::TaskState::Start() {
    if (started_) return;
    TaskManager* host = Instance();
    // Returning before started_ is set leaves a later Start able to run the task.
    if (!host) return;
    started_ = true;
    running = true;
    host->StartRoutine(CallWrapper(shared_from_this()));
}

void TaskManager::TaskState::Stop() {
    stopped = true;
    running = false;
}

engine::Routine TaskManager::TaskState::CallWrapper(std::shared_ptr<TaskState> self) {
    // This frame's wait lets a caller assign Finished after a constructor that already started the
    // task.
    co_await engine::NextFrame{};
    bool begun = false;
    while (self->running) {
        if (self->paused) {
            self->inner_.SetPaused(true);
            co_await engine::NextFrame{};
            continue;
        }
        if (!begun) {
            begun = true;
            // The routine runs on the same object, at once up to its first wait.
            if (TaskManager* host = Instance()) self->inner_ = host->StartRoutine(std::move(self->routine_));
        } else {
            self->inner_.SetPaused(false);
        }
        // Also tested in the pass that starts the routine, so one that never waits ends without
        // another frame.
        if (self->inner_.done()) {
            self->running = false;
            break;
        }
        co_await engine::NextFrame{};
    }
    self->inner_.Stop();
    if (self->Finished) self->Finished(self->stopped);
}

Task::Task(engine::Routine routine, bool autoStart) : task_(TaskManager::CreateTask(std::move(routine))) {
    // Capturing this holds because a Task can be neither copied nor moved.
    task_->Finished = [this](bool manual) {
        if (Finished) Finished(manual);
    };
    if (autoStart) Start();
}

// The state may outlive the task while its wrapper ends: it no longer reports here.
Task::~Task() { task_->Finished = nullptr; }

}  // namespace Com::Vossa::Framework::Manager

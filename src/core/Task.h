#pragma once
// A routine wrapped with start, stop, pause and a finished notification, run on a scene object
// "TaskManager" of its own:
//
//   Task fade(FadeOut(panel));              // starts at once; Task(routine, false) waits for Start
//   fade.Finished = [](bool manual) { ... };  // manual: Stop ended it
//
// A task runs once: Start on a task that has started does nothing.
#include <functional>
#include <memory>

#include "platform/engine/Component.h"

namespace Com::Vossa::Framework::Manager {

class TaskManager : public engine::Component {
public:
    class TaskState : public std::enable_shared_from_this<TaskState> {
    public:
        explicit TaskState(engine::Routine routine) : routine_(std::move(routine)) {}

        bool Running() const { return running; }
        bool Paused() const { return paused; }
        void Start();
        void Stop();
        void Pause() { paused = true; }
        void Unpause() { paused = false; }

        // Raised once when the task ends, with whether Stop ended it.
        std::function<void(bool manual)> Finished;

    private:
        static engine::Routine CallWrapper(std::shared_ptr<TaskState> self);

        engine::Routine routine_;
        engine::RoutineHandle inner_;
        bool running = false;
        bool paused = false;
        bool stopped = false;
        bool started_ = false;
    };

    // Makes the "TaskManager" object on first use (and again once it is gone).
    static std::shared_ptr<TaskState> CreateTask(engine::Routine routine);
    // The component tasks run on; null before the first task.
    static TaskManager* Instance();
};

class Task {
public:
    explicit Task(engine::Routine routine, bool autoStart = true);
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    bool Running() const { return task_->Running(); }
    bool Paused() const { return task_->Paused(); }
    void Start() { task_->Start(); }
    void Stop() { task_->Stop(); }
    void Pause() { task_->Pause(); }
    void Unpause() { task_->Unpause(); }

    std::function<void(bool manual)> Finished;

private:
    std::shared_ptr<TaskManager::TaskState> task_;
};

}  // namespace Com::Vossa::Framework::Manager

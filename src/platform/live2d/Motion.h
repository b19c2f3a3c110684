#pragma once
// Motions and the queues that play them.
//
// A motion file is line-based text, optionally behind a UTF-8 byte-order mark:
//   # comment
//   $fps=30
//   $fadein=500            (milliseconds)
//   $fadeout=500
//   PARAM_ANGLE_X=0,10,20  (one value per frame)
//   VISIBLE:PARTS_ARM=1,0  (part opacity per frame)
// Blank lines are skipped; any other line, or a value that is not a number, makes the file
// unreadable. The motion lasts (frames) / fps seconds; values between frames are interpolated.
//
// An expression is JSON: {"fade_in": ms, "fade_out": ms, "params": [{"id", "val", "calc"}]} with
// calc "add" (the default), "mult" or "set"; it lasts until another one replaces it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace live2d {

class Live2DModel;
class MotionQueueManager;

class AMotion {
public:
    virtual ~AMotion() = default;
    int getFadeIn() const { return fadeInMsec_; }
    int getFadeOut() const { return fadeOutMsec_; }
    void setFadeIn(int ms) { fadeInMsec_ = ms < 0 ? 0 : ms; }
    void setFadeOut(int ms) { fadeOutMsec_ = ms < 0 ? 0 : ms; }
    // Milliseconds; negative: until replaced.
    virtual double getDurationMSec() const { return -1; }

protected:
    friend class MotionQueueManager;
    // Applies the motion at `msec` into it with the fade weight.
    virtual void updateParamExe(Live2DModel& model, double msec, float weight) = 0;
    int fadeInMsec_ = 1000, fadeOutMsec_ = 1000;
};

class Live2DMotion : public AMotion {
public:
    // Null when the bytes are not a motion.
    static std::shared_ptr<Live2DMotion> loadMotion(std::string_view bytes);
    float fps() const { return fps_; }
    double getDurationMSec() const override;

protected:
    void updateParamExe(Live2DModel& model, double msec, float weight) override;

private:
    struct Curve {
        std::string id;
        bool visibility = false;
        std::vector<float> values;
    };
    float fps_ = 30;
    std::vector<Curve> curves_;
    std::size_t frames_ = 0;
};

class L2DExpressionMotion : public AMotion {
public:
    static std::shared_ptr<L2DExpressionMotion> loadJson(std::string_view bytes);

protected:
    void updateParamExe(Live2DModel& model, double msec, float weight) override;

private:
    enum class Calc { Add, Mult, Set };
    struct Item {
        std::string id;
        float value;
        Calc calc;
    };
    std::vector<Item> items_;
};

// Plays motions side by side: a new one makes those already playing fade out. Each start gets an
// entry number that no other start of any queue in the process ever gets.
class MotionQueueManager {
public:
    virtual ~MotionQueueManager() = default;
    int startMotion(std::shared_ptr<AMotion> motion);
    // True when anything was applied.
    bool updateParam(Live2DModel& model, double nowMsec);
    bool isFinished() const { return entries_.empty(); }
    bool isFinished(int entryNumber) const;
    void stopAllMotions() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<AMotion> motion;
        int number;
        double start = -1, end = -1;
        bool fadeOutAsked = false;
    };
    std::vector<Entry> entries_;
};

// A queue with a current and a reserved priority (both 0 at first).
class L2DMotionManager : public MotionQueueManager {
public:
    int getCurrentPriority() const { return currentPriority_; }
    int getReservePriority() const { return reservePriority_; }
    void setReservePriority(int p) { reservePriority_ = p; }
    // Reserves `priority` when it is above both the reserved and the current one.
    bool reserveMotion(int priority);
    int startMotionPrio(std::shared_ptr<AMotion> motion, int priority);
    // A queue that ran empty gives its current priority back.
    bool updateParam(Live2DModel& model, double nowMsec);

private:
    int currentPriority_ = 0, reservePriority_ = 0;
};

}  // namespace live2d

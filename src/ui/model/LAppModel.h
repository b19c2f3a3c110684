/*
 * Holds the state of one character and the entry points its proxy drives. The proxy builds the
 * model with a pointer back to itself, loads a description into it, then calls Update() while it
 * is not stopped and Draw() from a camera listener. Setters store callbacks and flags as plain
 * members. Starts and ends are recorded as queue entries rather than called on the spot, and
 * Drain() is the queue's separate step for working through them. A tap takes two calls in order:
 * UpdateTouchPos_2DCamera() for the position, then TapEvent().
 */
#pragma once
// One character model as the scripts see it: loads through the resource manager, runs the
// per-frame parameter pipeline, plays motions (main and mouth), voices and expressions, hit-tests
// taps against the description's hit areas and reports starts and ends through an ordered queue.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Mesh.h"
#include "platform/live2d/L2DBaseModel.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
// AudioSource and Transform appear below just as Ref arguments and TypeBuilder just by reference,
// so declarations are enough here; a source file that uses their members must include their own
// headers.
class AudioSource;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

class LAppModelProxy;

// The proxy also calls inherited members directly, such as releaseModel() and mouthMotionManager,
// so the public bases are part of what callers depend on.
class LAppModel : public engine::Object, public live2d::L2DBaseModel {
public:
    using Action = std::function<void()>;
    using MotionCallback = std::function<void(std::string group, int32_t index)>;
    using GroupCallback = std::function<void(std::string group)>;
    using NameCallback = std::function<void(std::string name)>;

    // The six recording methods append to one vector, so motion, mouth and expression events keep
    // their relative order. They run no callback, which lets them be called in the middle of an
    // update without script code changing the model underneath.
    class AnimationEventQueue {
    public:
        enum class EventType {
            StartAnimation = 0,
            EndAnimation = 1,
            StartExpression = 2,
            EndExpression = 3,
            InterruptAnimation = 4,
            StartMouthMove = 5,
            EndMouthMove = 6,
        };
        // The recording methods fill this with braces by position, so the field order must stay
        // type, name, index. The name is a copy and does not depend on the caller's string. Just
        // the two start events for motions and mouth moves carry a real index; the others store 0.
        struct AnimationEventQueueEntry {
            EventType type;
            std::string name;
            int index = 0;
        };

        explicit AnimationEventQueue(LAppModel* owner) : model(owner) {}
        void StartAnimation(const std::string& group, int index) { eventQueueEntries.push_back({EventType::StartAnimation, group, index}); }
        void EndAnimation(const std::string& group) { eventQueueEntries.push_back({EventType::EndAnimation, group, 0}); }
        void StartExpression(const std::string& name) { eventQueueEntries.push_back({EventType::StartExpression, name, 0}); }
        void EndExpression(const std::string& name) { eventQueueEntries.push_back({EventType::EndExpression, name, 0}); }
        void StartMouthMove(const std::string& group, int index) { eventQueueEntries.push_back({EventType::StartMouthMove, group, index}); }
        void EndMouthMove(const std::string& group) { eventQueueEntries.push_back({EventType::EndMouthMove, group, 0}); }
        void Drain();

        std::vector<AnimationEventQueueEntry> eventQueueEntries;
        bool drainDisabled = false;
        LAppModel* model;

    private:
        void Deliver(const AnimationEventQueueEntry& e);
    };

    explicit LAppModel(LAppModelProxy* proxy);
    ~LAppModel() override;

    void LoadFromStreamingAssets(const std::string& filePath);
    void SetupView(float width, float height);
    void Update();
    // May run more than once a frame: the proxy calls it after a camera renders, and also straight
    // after Update() when the render mode is 1.
    void Draw();

    // True when the motion started; a refusal (priority, missing entry, unreadable file) says so.
    bool StartMotion(const std::string& group, int no, int priority, Action func, Action startFunc, bool isMouthAnim);
    bool StartRandomMotion(const std::string& name, int priority);
    void ShakeEvent();
    void SetExpression(const std::string& name, Action endFunc, Action startFunc);
    void SetRandomExpression(Action endFunc, Action startFunc);
    void StopMusic();

    void SetClickCallback(const std::string& areaName, Action func);
    void TapEvent(float x, float y);
    bool HitTest(const std::string& areaName, float x, float y) const;
    void Dragging(toolkit::Vector2 pos);
    void DragEnd();
    void UpdateTouchPos_2DCamera(float posX, float posY);
    live2d::Live2DModel* GetLive2DModelEngine() const { return getLive2DModel(); }

    // An empty function is ignored here and in the five setters below, so a callback can be
    // replaced but not cleared by passing nothing.
    void SetStartAnimationCallback(MotionCallback f) { if (f) startAnimationFunc = std::move(f); }
    void SetEndAnimationCallback(GroupCallback f) { if (f) endAnimationFunc = std::move(f); }
    void SetStartExpressionCallback(NameCallback f) { if (f) startExpressionFunc = std::move(f); }
    void SetEndExpressionCallback(NameCallback f) { if (f) endExpressionFunc = std::move(f); }
    void SetStartMouthMoveCallback(MotionCallback f) { if (f) startMouthMoveFunc = std::move(f); }
    void SetEndMouthMoveCallback(GroupCallback f) { if (f) endMouthMoveFunc = std::move(f); }
    void SetAutoBreath(bool v) { autoBreath = v; }
    void SetAccelOpen(bool v) { accelOpen = v; }
    void SetAutoBlinkEyes(bool v) { blinkEyesOpen = v; }

    // Not owned. The proxy holds this model in a unique_ptr and passes itself to the constructor.
    LAppModelProxy* parent;
    std::string modelHomeDir;
    // The ordered variant keeps object keys in insertion order, where plain json would sort them
    // by name.
    nlohmann::ordered_json modelSetting;
    live2d::L2DMatrix44 matrixHitArea;
    live2d::AccelerationHelper accelHelper;
    engine::Ref<engine::AudioSource> asVoice;
    std::mt19937 rand;
    bool autoBreath = false, accelOpen = false, blinkEyesOpen = false;
    MotionCallback startAnimationFunc;
    GroupCallback endAnimationFunc;
    NameCallback startExpressionFunc, endExpressionFunc;
    MotionCallback startMouthMoveFunc;
    GroupCallback endMouthMoveFunc;
    // Area name -> action, in the order the areas were first registered.
    std::vector<std::pair<std::string, Action>> clickEventCallback;
    engine::Bounds bounds;
    std::map<std::string, int> animationNumberDic, mouthMoveNumberDic;
    std::set<std::string> animationDeletingSet;
    std::map<int, Action> animationFuncActiveDic, mouthMoveFuncActiveDic;
    std::set<int> animationDeletingActiveSet;
    std::map<std::string, int> expressionNumberDic;
    std::set<std::string> expressionDeletingSet;
    std::map<int, Action> expressionActiveFuncDic;
    std::set<int> expressionActiveDeletingSet;
    // Assigned directly by the proxy, so unlike the callbacks above an empty function does clear
    // it. Test it before calling, since calling an empty std::function throws.
    Action customSetParamsFunc;
    // Keeps the address of this object, so the model must not be copied or moved; a copy's queue
    // would still point at the first model.
    AnimationEventQueue queue{this};
    live2d::L2DMatrix44 deviceToScreen;
    live2d::L2DTargetPoint dragMgr;
    engine::Ref<engine::Transform> transform;
    bool isMove = false;
    float lastX = 0, lastY = 0;
    float canvasWidth = -1, canvasHeight = -1;
    // The proxy reads this right after UpdateTouchPos_2DCamera() and maps 0 to 1 onto -1 to 1 for
    // TapEvent(), flipping y on the way.
    float touchPos_onPlane[2] = {0, 0};
    float touchPos_onModelCanvas[2] = {0, 0};
    live2d::Vec3 localP_LT, localP_RT, localP_LB;

    static void Bind(engine::TypeBuilder<LAppModel>& b);

private:
    // The bytes of the text asset modelHomeDir + name; nullopt (logged) when the name leaves the
    // model's folder or nothing loads.
    std::optional<std::string> ReadText(const std::string& name, bool asBytesFile);
    const nlohmann::ordered_json* MotionEntry(const std::string& group, int no) const;
    bool StartMotionOn(const std::string& group, int no, int priority, Action func, Action startFunc, bool isMouthAnim, bool withVoice);
    void DetectEnds();
    float RandomValue();
};

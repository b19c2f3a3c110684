/*
 * Joins character models to the engine. LAppModelProxy owns an LAppModel and declares the motion,
 * expression, mouth and touch calls next to the engine's lifecycle overrides. Live2dStatic holds
 * no instance state: its name-to-path dictionary and its list of proxies are reached through
 * static functions, and its touch calls carry the same names as the proxy's own.
 * L2DColorConvertUtil stands apart from both and makes a matrix from three floats.
 */
#pragma once
// The component that hosts one character model, and the registry of every live one that the UI
// camera's touches reach.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/toolkit/Geometry.h"
#include "ui/model/LAppModel.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

class LAppModelProxy : public engine::Component {
public:
    using Action = LAppModel::Action;

    // Sole owner of the model. GetModel lends the bare pointer, which is null while no model is
    // held and dangles once this member is reset or replaced.
    std::unique_ptr<LAppModel> model;
    engine::Ref<engine::GameObject> m_Obj;
    bool m_stop = false;
    // A new proxy starts with touch events on and following off. TouchOpen and TouchFollow merely
    // store these flags, so a change counts from the next time they are read.
    bool m_event = true;
    bool m_follow = false;
    bool m_autoBreath = false, m_accelOpen = false, m_blinkEyesOpen = false;

    void Destroy();
    void TouchOpen(bool v) { m_event = v; }
    void TouchFollow(bool v) { m_follow = v; }
    void CustomSetParamsOpen(Action func);
    void AutoBreath(bool v);
    void AccelerationOpen(bool v);
    void AutoBlinkEyes(bool v);
    void SetAnimationStartCallback(LAppModel::MotionCallback f);
    void SetAnimationEndCallback(LAppModel::GroupCallback f);
    void SetExpressionStartCallback(LAppModel::NameCallback f);
    void SetExpressionEndCallback(LAppModel::NameCallback f);
    void SetMouthMoveStartCallback(LAppModel::MotionCallback f);
    void SetMouthMoveEndCallback(LAppModel::GroupCallback f);
    void SetClickCallback(const std::string& areaName, Action func);
    // True when the motion started.
    bool PlayAnimation(const std::string& group, int no, int priority, Action endFunc, Action startFunc);
    bool PlayMouthAnim(const std::string& group, int no, int priority, Action endFunc, Action startFunc);
    void StopAnimation();
    void StopMouthAnim();
    void PlayExpression(const std::string& expressionName, Action endFunc, Action startFunc);
    void PlayRandomExpression(Action endFunc, Action startFunc);
    void SetPartsOpacity(const std::string& partName, float value);
    void ClickEvent(float x, float y);
    void Dragging(toolkit::Vector2 pos);
    void DragEnd();
    LAppModel* GetModel() const { return model.get(); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<LAppModelProxy>& b);

private:
    int postRender_ = 0;
};

class Live2dStatic {
public:
    // Returned by reference, as is the set below: a caller that changes the result changes the
    // shared container. The map keeps one path for a name.
    static std::map<std::string, std::string>& Live2DJsonDic();
    // In the order they registered; a proxy appears once.
    static std::vector<engine::Ref<LAppModelProxy>>& allWorkingSet();

    static void setJsonPath(const std::string& name, const std::string& path);
    static std::string getJsonPath(const std::string& name);
    // Takes a bare pointer, while the set stores engine Refs.
    static void AddLive2d(LAppModelProxy* model);
    static void RemoveLive2d(LAppModelProxy* model);
    static void ClickEvent(toolkit::Vector2 pos);
    static void Dragging(toolkit::Vector2 pos);
    static void DragEnd();
    static void Init();
    static void DeInit();

    static void Bind(engine::TypeBuilder<Live2dStatic>& b);
};

class L2DColorConvertUtil {
public:
    static live2d::L2DMatrix44 CreateHslMatrix(float hue, float sat, float light);
    static void Bind(engine::TypeBuilder<L2DColorConvertUtil>& b);
};

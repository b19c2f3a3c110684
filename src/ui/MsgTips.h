#pragma once
// Toasts: MsgTip is one toast that rises and fades, MsgTips the queue on the message root's
// "MsgPanel" that stacks them (a new toast pushes the visible ones up by its background height).
#include <deque>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "platform/engine/Component.h"
#include "platform/toolkit/SceneLink.h"

namespace toolkit {
class TweenAlpha;
class TweenPosition;
class UISprite;
}  // namespace toolkit
namespace engine {
class Texture2D;
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework::UI {

class MsgTip : public engine::Component {
public:
    // One template child per toast type, by name ("type0", "type1", ...): links cannot be listed
    // in a template, so the children of the toast are the types in order.
    toolkit::SceneLink<toolkit::TweenAlpha> alphaTween;
    toolkit::SceneLink<toolkit::TweenPosition> posTween;
    int32_t minWidth = 466;
    int32_t labelWidthAdd = 84;
    int32_t labelHeightAdd = 10;
    float interval = 1.0f;
    int32_t moveTimes = 0;
    Callback moveFinished;
    Callback disappeared;

    std::vector<engine::GameObject*> tipObjs();
    toolkit::UISprite* sprBg() const { return sprBg_.get(); }

    void PopMsg(const std::string& text, int type, engine::Texture2D* tex, Callback cb);
    void MoveUp(Callback cb);

    static void Bind(engine::TypeBuilder<MsgTip>& b);

private:
    void Disappear();
    engine::Ref<toolkit::UISprite> sprBg_;
};

class MsgTips : public engine::Component {
public:
    struct Cached {
        std::string strMsg;
        int32_t type = 0;
        engine::Ref<engine::Texture2D> texIcon;
    };

    // The toast template (a built-in resource carrying MsgTip), copied for every toast on screen at
    // once; this engine copies templates, not live objects.
    std::string tipTemplate = "Prefabs/CommonPrefabs/MsgTip.prefab";
    std::vector<engine::Ref<MsgTip>> activeTips;
    std::deque<engine::Ref<MsgTip>> inactiveTips;
    std::deque<Cached> cachedMsgs;
    bool isMoving = false;

    void PopMsg(const std::string& text, int type, engine::Texture2D* tex);

    static void Bind(engine::TypeBuilder<MsgTips>& b);

private:
    void MoveStep();
    void NextMessage();
    void ShowTip(const std::string& text, int type, engine::Texture2D* tex);
};

}  // namespace Com::Vossa::Framework::UI

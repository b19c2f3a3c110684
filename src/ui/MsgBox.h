#pragma once
// The component on the root of every message-box template: content, title, the result callback and
// the opening and closing (a tween when there is one, else an animator's states, else at once).
#include <string>

#include "core/Callbacks.h"
#include "platform/engine/Component.h"
#include "platform/toolkit/SceneLink.h"

namespace engine {
class Animator;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class UILabel;
class UITweener;
}  // namespace toolkit

namespace Com::Vossa::Framework {

enum class MsgBoxRet { Cancel = 0, Ok = 1 };

// The result's names for the scripts: Com.Vossa.Framework.MsgBoxRet.Ok / .Cancel.
struct MsgBoxRetNames {
    static void Bind(engine::TypeBuilder<MsgBoxRetNames>& b);
};

class MsgBox : public engine::Component {
public:
    toolkit::SceneLink<engine::GameObject> blackBg;
    toolkit::SceneLink<toolkit::UITweener> tweener;
    toolkit::SceneLink<engine::Animator> animator;
    // Animator states; their animations' events ("open", anything else for the close) end them.
    std::string openAnimation;
    std::string closeAnimation;
    std::string resPath;
    CallbackInt callback;
    Callback showCallback;
    bool okStay = false;
    int32_t closeRet = 0;  // the result waiting for the close animation

    const std::string& ResPath() const { return resPath; }

    virtual void Init(const std::string& content, CallbackInt cb);
    virtual void SetTitle(const std::string& title);
    virtual void SetContent(const std::string& text);
    virtual void SetContentAlignment(int align);
    virtual void SetContentFontSize(int size);
    virtual void SetShowCallback(Callback cb);
    virtual void SetOkStay(bool stay);
    virtual void OnOk();
    virtual void OnCancel();
    virtual void Show();
    virtual void ClickBgClose();
    void TweenIn();
    void TweenOut(int32_t ret);
    void DelayCall(Callback func, float delay);
    void OnMsgBoxAnimation(const std::string& param);

    void Awake() override;

    static void Bind(engine::TypeBuilder<MsgBox>& b);

private:
    toolkit::UILabel* Content();
    void ShowStep();
    void HideStep(int32_t ret);

    engine::Ref<toolkit::UILabel> lblContent_;
    bool contentLooked_ = false;
};

}  // namespace Com::Vossa::Framework

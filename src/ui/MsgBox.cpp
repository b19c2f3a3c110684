/*
 * Runs a message box from its texts to the result handed to its callback. Init stores the
 * callback, Show opens the box through TweenIn, and OnOk or OnCancel starts TweenOut with the
 * matching number. Opening and closing each use the tween if there is one, else a named animator
 * state, else end at once; these paths meet in ShowStep and HideStep. HideStep has the box
 * destroyed and then delivers the result. On the animator path the animation has to call
 * OnMsgBoxAnimation, because nothing else runs the step that follows it.
 */
#include "ui/MsgBox.h"

#include <exception>

#include "core/Debugger.h"
#include "core/DelayedCall.h"
#include "core/ManagerLookup.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIEventListener.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UITweener.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework {

namespace {
// Looked up afresh on every call; null when there is no manager object or it carries no UIManager.
Manager::UIManager* Ui() {
    engine::GameObject* m = ManagerLookup::Object();
    return m ? m->GetComponent<Manager::UIManager>() : nullptr;
}
}  // namespace

void MsgBox::Awake() {
    // Hidden until the opening has finished.
    if (engine::GameObject* bg = blackBg.Get(*this)) bg->SetActive(false);
}

toolkit::UILabel* MsgBox::Content() {
    // The search runs once and a miss is remembered too: a label added after the first call is not
    // found, and the content setters then do nothing.
    if (!contentLooked_) {
        contentLooked_ = true;
        if (engine::GameObject* go = gameObject().FindChild("lblContent")) lblContent_ = go->GetComponent<toolkit::UILabel>();
    }
    return lblContent_.get();
}

void MsgBox::Init(const std::string& content, CallbackInt cb) {
    callback = std::move(cb);
    SetContent(content);
}

void MsgBox::SetTitle(const std::string& title) {
    if (engine::GameObject* go = gameObject().FindChild("lblTitle"))
        if (auto* label = go->GetComponent<toolkit::UILabel>()) label->set_text(title);
}

void MsgBox::SetContent(const std::string& text) {
    if (toolkit::UILabel* l = Content()) l->set_text(text);
}
void MsgBox::SetContentAlignment(int align) {
    if (toolkit::UILabel* l = Content()) l->set_alignment(static_cast<toolkit::Alignment>(align));
}
void MsgBox::SetContentFontSize(int size) {
    if (toolkit::UILabel* l = Content()) l->set_fontSize(size);
}
void MsgBox::SetShowCallback(Callback cb) { showCallback = std::move(cb); }
void MsgBox::SetOkStay(bool stay) { okStay = stay; }
void MsgBox::OnOk() { TweenOut(static_cast<int32_t>(MsgBoxRet::Ok)); }
void MsgBox::OnCancel() { TweenOut(static_cast<int32_t>(MsgBoxRet::Cancel)); }
void MsgBox::Show() { TweenIn(); }

void MsgBox::ClickBgClose() {
    engine::Ref<MsgBox> self = this;
    // A click counts as Cancel and gives 0. The handler holds a Ref, so a click that comes after
    // the box is gone does nothing.
    toolkit::UIEventListener::Get(gameObject())->onClick.Set([self](engine::GameObject*) {
        if (self) self->OnCancel();
    });
}

void MsgBox::TweenIn() {
    if (toolkit::UITweener* t = tweener.Get(*this)) {
        engine::Ref<MsgBox> self = this;
        // The same tween serves both directions, so each direction sets its own finish handler
        // before it plays; otherwise the closing would end in ShowStep.
        t->onFinished.Set([self] { if (self) self->ShowStep(); });
        t->ResetToBeginning();
        t->PlayForward();
        return;
    }
    if (engine::Animator* a = animator.Get(*this); a && !openAnimation.empty()) {
        a->Play(openAnimation);
        return;
    }
    ShowStep();
}

void MsgBox::ShowStep() {
    if (engine::GameObject* bg = blackBg.Get(*this)) bg->SetActive(true);
    if (showCallback) showCallback();
}

void MsgBox::TweenOut(int32_t ret) {
    // With okStay set, OK reports 1 and leaves the box and its callback in place, so it can be
    // pressed again. Cancel still closes the box.
    if (okStay && ret == static_cast<int32_t>(MsgBoxRet::Ok)) {
        if (callback) callback(ret);
        return;
    }
    if (engine::GameObject* bg = blackBg.Get(*this)) bg->SetActive(false);
    if (toolkit::UITweener* t = tweener.Get(*this)) {
        engine::Ref<MsgBox> self = this;
        t->onFinished.Set([self, ret] { if (self) self->HideStep(ret); });
        t->PlayReverse();
        return;
    }
    if (engine::Animator* a = animator.Get(*this); a && !closeAnimation.empty()) {
        // The animation event brings only a string, so the result waits here; it has to be stored
        // before Play starts the state whose event reads it back.
        closeRet = ret;
        a->Play(closeAnimation);
        return;
    }
    HideStep(ret);
}

void MsgBox::HideStep(int32_t ret) {
    Debugger::Log("HideCallback " + std::to_string(ret));
    // Taken first: the next box opens before this box's result is delivered.
    CallbackInt cb = std::move(callback);
    // A moved-from function has no defined content, so it is emptied by hand. A second HideStep
    // then finds no callback and delivers nothing.
    callback = nullptr;
    if (Manager::UIManager* ui = Ui()) ui->DestroyMsgBox(&gameObject());
    if (cb) cb(ret);
}

void MsgBox::OnMsgBoxAnimation(const std::string& param) {
    if (param == "open") {
        ShowStep();
        return;
    }
    const int32_t ret = closeRet;
    engine::Ref<MsgBox> self = this;
    // HideStep goes through a delayed call and not straight from the animation event, since it
    // destroys the object being animated. The result is copied beforehand, and the Ref covers a
    // box that goes away in between.
    DelayCall([self, ret] { if (self) self->HideStep(ret); }, 0);
}

void MsgBox::DelayCall(Callback func, float delay) { StartDelayedCall(*this, std::move(func), delay); }

void MsgBox::Bind(engine::TypeBuilder<MsgBox>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("openAnimation", &MsgBox::openAnimation)
        .Property("closeAnimation", &MsgBox::closeAnimation)
        .Property("ResPath", [](MsgBox& m) { return m.resPath; }, [](MsgBox& m, std::string p) { m.resPath = std::move(p); })
        .Method("Init", [](MsgBox& m, const std::string& c, CallbackInt cb) { m.Init(c, std::move(cb)); })
        .Method("SetTitle", [](MsgBox& m, const std::string& t) { m.SetTitle(t); })
        .Method("SetContent", [](MsgBox& m, const std::string& t) { m.SetContent(t); })
        .Method("SetContentAlignment", [](MsgBox& m, int a) { m.SetContentAlignment(a); })
        .Method("SetContentFontSize", [](MsgBox& m, int s) { m.SetContentFontSize(s); })
        .Method("SetShowCallback", [](MsgBox& m, Callback cb) { m.SetShowCallback(std::move(cb)); })
        .Method("SetOkStay", [](MsgBox& m, bool s) { m.SetOkStay(s); })
        .Method("OnOk", [](MsgBox& m) { m.OnOk(); })
        .Method("OnCancel", [](MsgBox& m) { m.OnCancel(); })
        .Method("Show", [](MsgBox& m) { m.Show(); })
        .Method("ClickBgClose", [](MsgBox& m) { m.ClickBgClose(); })
        .Method("TweenIn", &MsgBox::TweenIn)
        .Method("TweenOut", &MsgBox::TweenOut)
        .Method("DelayCall", &MsgBox::DelayCall)
        .Method("OnMsgBoxAnimation", &MsgBox::OnMsgBoxAnimation);
    toolkit::BindLink(b, "blackBg", &MsgBox::blackBg);
    toolkit::BindLink(b, "tweener", &MsgBox::tweener);
    toolkit::BindLink(b, "animator", &MsgBox::animator);
}

void MsgBoxRetNames::Bind(engine::TypeBuilder<MsgBoxRetNames>& b) {
    b.Constant("Ok", engine::Variant(static_cast<int>(MsgBoxRet::Ok))).Constant("Cancel", engine::Variant(static_cast<int>(MsgBoxRet::Cancel)));
}

}  // namespace Com::Vossa::Framework

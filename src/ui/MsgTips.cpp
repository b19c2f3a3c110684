/*
 * Shows short messages as rising, fading toasts and stacks them. MsgTips::PopMsg shows a message
 * at once when no toast is up; otherwise it queues the message, and MoveStep raises the visible
 * toasts by one step before NextMessage shows the next. isMoving keeps one such step running at a
 * time. MsgTip fills the child for its type, starts the fade and its first rise, and reports back
 * when the fade ends, so that MsgTips can keep it in inactiveTips for reuse.
 */
#include "ui/MsgTips.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UISprite.h"
#include "platform/toolkit/UITexture.h"

namespace Com::Vossa::Framework::UI {

// ---- one toast ----

std::vector<engine::GameObject*> MsgTip::tipObjs() {
    std::vector<engine::GameObject*> out;
    for (const auto& child : gameObject().children()) out.push_back(child.get());
    return out;
}

void MsgTip::PopMsg(const std::string& text, int type, engine::Texture2D* tex, Callback cb) {
    moveTimes = 0;
    disappeared = std::move(cb);
    gameObject().SetActive(true);
    transform().localPosition = {0, 0, 0};
    const std::vector<engine::GameObject*> objs = tipObjs();
    engine::GameObject* shown = nullptr;
    for (int i = 0; i < static_cast<int>(objs.size()); ++i) {
        // type is the index of the child to show. An index outside the children hides them all and
        // leaves shown null; the toast then has no background and rises by 0.
        objs[i]->SetActive(i == type);
        if (i == type) shown = objs[i];
    }
    sprBg_ = nullptr;
    if (shown) {
        auto* label = shown->FindChild("lblMsg") ? shown->FindChild("lblMsg")->GetComponent<toolkit::UILabel>() : nullptr;
        if (label) label->set_text(text);
        if (engine::GameObject* bg = shown->FindChild("sprBg")) sprBg_ = bg->GetComponent<toolkit::UISprite>();
        if (sprBg_ && label) {
            // With the default sizes a label 300 wide gives 300 + 84 = 384, raised to the minimum
            // of 466; one 500 wide gives 584. The text is set before this, so that the size is
            // read from the label with its new text.
            sprBg_->SetDimensions(std::max(label->width() + labelWidthAdd, minWidth), label->height() + labelHeightAdd);
        }
        if (tex)
            if (engine::GameObject* icon = shown->FindChild("texIcon"))
                if (auto* t = icon->GetComponent<toolkit::UITexture>()) t->set_mainTexture(tex);
    }
    if (toolkit::TweenAlpha* alpha = alphaTween.Get(*this)) {
        engine::Ref<MsgTip> self = this;
        alpha->ResetToBeginning();
        alpha->onFinished.Set([self] { if (self) self->Disappear(); });
        alpha->PlayForward();
    }
    MoveUp(nullptr);
}

void MsgTip::MoveUp(Callback cb) {
    moveFinished = std::move(cb);
    const float height = sprBg_ ? static_cast<float>(sprBg_->height()) : 0.0f;
    const engine::Vector3 at = transform().localPosition;
    // Targets are counted from 0 and not from the current place: with a height of 40 and an
    // interval of 1 the steps end at 40, 80, 120. A move that starts before the last one ended
    // therefore still lands on its step.
    ++moveTimes;
    toolkit::TweenPosition* pos = posTween.Get(*this);
    if (!pos) {
        transform().localPosition = {at.x, height * interval * moveTimes, at.z};
        // Emptied before the call, because the queue's callback can lead to another MoveUp on this
        // same toast.
        if (Callback done = std::exchange(moveFinished, nullptr)) done();
        return;
    }
    pos->from = at;
    pos->to = {at.x, height * interval * moveTimes, at.z};
    engine::Ref<MsgTip> self = this;
    pos->onFinished.Set([self] {
        if (!self) return;
        if (Callback done = std::exchange(self->moveFinished, nullptr)) done();
    });
    pos->ResetToBeginning();
    pos->PlayForward();
}

void MsgTip::Disappear() {
    // The fade can end before the move does. Reporting the move here lets the queue go on, as
    // isMoving would otherwise stay set. It comes before disappeared, so a waiting message is
    // shown first and the panel is not switched off between the two.
    if (Callback done = std::exchange(moveFinished, nullptr)) done();
    gameObject().SetActive(false);
    if (Callback done = std::exchange(disappeared, nullptr)) done();
}

// ---- the queue ----

void MsgTips::PopMsg(const std::string& text, int type, engine::Texture2D* tex) {
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    std::erase_if(activeTips, [](const auto& t) { return !t; });
    if (activeTips.empty()) {
        ShowTip(text, type, tex);
        return;
    }
    cachedMsgs.push_back({text, type, tex});
    MoveStep();
}

void MsgTips::MoveStep() {
    if (isMoving || cachedMsgs.empty()) return;
    isMoving = true;
    std::erase_if(activeTips, [](const auto& t) { return !t; });
    if (activeTips.empty()) {
        NextMessage();
        return;
    }
    engine::Ref<MsgTips> self = this;
    MsgTip* newest = activeTips.back().get();
    // A copy, because without a position tween the move ends inside MoveUp, and NextMessage then
    // adds to activeTips before the loop below has run. The new toast must not be raised along
    // with the old ones.
    const std::vector<engine::Ref<MsgTip>> others(activeTips.begin(), activeTips.end() - 1);
    newest->MoveUp([self] { if (self) self->NextMessage(); });
    for (const auto& t : others)
        if (t) t->MoveUp(nullptr);
}

void MsgTips::NextMessage() {
    isMoving = false;
    if (cachedMsgs.empty()) return;
    Cached next = std::move(cachedMsgs.front());
    cachedMsgs.pop_front();
    ShowTip(next.strMsg, next.type, next.texIcon.get());
    MoveStep();
}

void MsgTips::ShowTip(const std::string& text, int type, engine::Texture2D* tex) {
    MsgTip* t = nullptr;
    while (!inactiveTips.empty() && !t) {
        // Toasts destroyed while they waited are skipped; a new copy is made only when no live one
        // is left.
        t = inactiveTips.front().get();
        inactiveTips.pop_front();
    }
    if (!t) {
        engine::Prefab* prefab = tipTemplate.empty() ? nullptr : engine::Resources::LoadPrefab(tipTemplate);
        engine::GameObject* copy = prefab ? engine::Instantiate(*prefab, &gameObject()) : nullptr;
        if (!copy) return;
        copy->transform().localPosition = {0, 0, 0};
        copy->transform().localScale = {1, 1, 1};
        copy->set_name("tip" + std::to_string(activeTips.size()));
        copy->SetActive(false);
        t = copy->GetComponent<MsgTip>();
        if (!t) {
            engine::Destroy(*copy);
            return;
        }
    }
    activeTips.push_back(t);
    engine::Ref<MsgTips> self = this;
    engine::Ref<MsgTip> ref = t;
    t->PopMsg(text, type, tex, [self, ref] {
        if (!self) return;
        if (ref) self->inactiveTips.push_back(ref);
        std::erase_if(self->activeTips, [&](const auto& a) { return a.get() == ref.get() || !a; });
        // The panel goes off with its last toast; PopMsg switches it on again.
        if (self->activeTips.empty()) self->gameObject().SetActive(false);
    });
}

// ---- script members ----

void MsgTip::Bind(engine::TypeBuilder<MsgTip>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("minWidth", &MsgTip::minWidth)
        .Property("labelWidthAdd", &MsgTip::labelWidthAdd)
        .Property("labelHeightAdd", &MsgTip::labelHeightAdd)
        .Property("interval", &MsgTip::interval)
        .ReadOnly("moveTimes", [](MsgTip& t) { return t.moveTimes; });
    toolkit::BindLink(b, "alphaTween", &MsgTip::alphaTween);
    toolkit::BindLink(b, "posTween", &MsgTip::posTween);
}

void MsgTips::Bind(engine::TypeBuilder<MsgTips>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Method("PopMsg", [](MsgTips& t, const std::string& text, int type) { t.PopMsg(text, type, nullptr); })
        .ReadOnly("isMoving", [](MsgTips& t) { return t.isMoving; })
        .ReadOnly("activeCount", [](MsgTips& t) { return static_cast<int>(t.activeTips.size()); });
    b.Property("tipTemplate", &MsgTips::tipTemplate);
}

}  // namespace Com::Vossa::Framework::UI

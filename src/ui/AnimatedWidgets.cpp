/*
 * Runs small UI animations and the script bindings that expose them. Most widgets follow one
 * pattern: a start call stores a goal and raises a flag, Update moves the value by the frame's
 * delta time, and the last step sets the exact end value, lowers the flag and then calls the
 * finished callback. The flag falls first so that the callback can start the next run. Other
 * components wait on an event instead, such as a click, an animation event or being enabled, and
 * pass it on to tweens, sounds or scripts. Work that may run after its component is gone holds an
 * engine::Ref and tests it first.
 */
#include "ui/AnimatedWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CompositeFormat.h"
#include "core/DelayedCall.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/ScriptHost.h"
#include "core/Util.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/toolkit/SceneLink.h"
#include "platform/toolkit/UIDrawCall.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UIEventListener.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UISprite.h"
#include "platform/toolkit/UITexture.h"
#include "platform/toolkit/UITools.h"
#include "platform/toolkit/UITweener.h"
#include "ui/UIManager.h"

namespace Fw = Com::Vossa::Framework;
using toolkit::operator+;
using toolkit::operator*;
using toolkit::Vector3;

namespace {
// Checked before most finished callbacks, so a widget that has been disabled or hidden ends
// without reporting.
bool Live(const engine::Component& c) { return c.isActiveAndEnabled(); }

// Text made only of blanks comes back empty, which callers treat as not given.
std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string Formatted(const std::string& format, int32_t v) {
    const std::string args[] = {std::to_string(v)};
    return Fw::Utils::CompositeFormat(format, args);
}
}  // namespace

// ---- SpriteAnim ----

void SpriteAnim::Start() {
    // Without preset frames the component stays idle until a script calls Init.
    if (frames.empty()) return;
    // Init replaces the frames member, so it is given a separate list. Going through Init also
    // fills the positions and finds the renderer.
    std::vector<engine::Object*> objs;
    for (const auto& f : frames) objs.push_back(f.get());
    Init(objs, std::nullopt, defaultFrame, speed, times, interval1, interval2);
    Play();
}

// Takes sprites and textures mixed. The optional pt is a flat list of x, y pairs, one pair per
// frame. With three frames and four numbers, frames 0 and 1 get their own places, while frame 2
// would need six numbers and keeps the object's current place.
void SpriteAnim::Init(const std::vector<engine::Object*>& objs, const std::optional<std::vector<float>>& pt, int32_t def, float s, int32_t tms, float r1,
                      float r2) {
    totalFrame = static_cast<int32_t>(objs.size());
    if (objs.empty()) return;
    std::vector<engine::Ref<engine::Sprite>> next;
    for (engine::Object* o : objs) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(o)) {
            next.emplace_back(sprite);
        } else if (auto* tex = dynamic_cast<engine::Texture2D*>(o)) {
            // A texture gets a full-size sprite with a centred pivot. It is owned by made_,
            // because frames only refers to sprites.
            made_.push_back(std::make_unique<engine::Sprite>(tex, 0, 0, tex->width(), tex->height(), 0.5f, 0.5f));
            next.emplace_back(made_.back().get());
        } else {
            // An object of another type still takes a slot, so frame numbers stay in step with the
            // pairs in pt.
            next.emplace_back(nullptr);
        }
    }
    frames = std::move(next);
    const Vector3 here = transform().localPosition;
    positions.clear();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (pt && pt->size() >= 2 * i + 2)
            positions.push_back({(*pt)[2 * i], (*pt)[2 * i + 1], here.z});
        else
            positions.push_back(here);
    }
    speed = s;
    defaultFrame = def;
    times = tms;
    interval1 = r1;
    interval2 = r2;
    render = GetComponent<engine::SpriteRenderer>();
    // A default frame outside the frames falls back to the first, so a cycle can complete.
    if (!ValidFrame(defaultFrame)) {
        ::Debugger::LogWarning("SpriteAnim " + gameObject().name() + ": default frame " + std::to_string(defaultFrame) + " is not among " +
                                 std::to_string(totalFrame) + " frames, frame 0 is used");
        defaultFrame = 0;
    }
    curFrame = defaultFrame;
    Show(defaultFrame, true);
}

// An invalid frame number is ignored. Without a renderer the object still moves to the frame's
// position.
void SpriteAnim::Show(int32_t frame, bool move) {
    if (!ValidFrame(frame)) return;
    if (render) render->set_sprite(frames[static_cast<std::size_t>(frame)].get());
    if (move && frame < static_cast<int32_t>(positions.size())) transform().localPosition = positions[static_cast<std::size_t>(frame)];
}

void SpriteAnim::Play() {
    if (frames.empty()) return;
    // The timer starts full, so the next Update advances a frame at once instead of waiting one
    // interval.
    elapse = speed;
    curTimes = 0;
    isPlaying = true;
}

void SpriteAnim::Update() {
    if (!isPlaying || frames.empty()) return;
    elapse += engine::Time::deltaTime();
    if (elapse < speed) return;
    // Subtracting keeps the surplus: with a speed of 0.1 and 0.13 elapsed, 0.03 counts towards the
    // next frame. One Update advances one frame at most, even after a long delay.
    elapse -= speed;
    curFrame = (curFrame + 1) % static_cast<int32_t>(frames.size());
    Show(curFrame, true);
    // A cycle is complete when the default frame comes round again, and times of 0 or less loops
    // without end. With four frames, default 0 and times 2, the steps are 1, 2, 3, 0, 1, 2, 3, 0,
    // and the eighth one stops on frame 0.
    if (curFrame != defaultFrame || times <= 0) return;
    if (++curTimes < times) return;
    isPlaying = false;
    if (interval1 > 0) {
        // The upper bound is raised to interval1 when interval2 is smaller, so the random range is
        // never reversed.
        const float pause = Fw::Utils::Util::Random(interval1, std::max(interval1, interval2));
        engine::Ref<SpriteAnim> self = this;
        // Stop, Clear and OnDestroy each raise playEpoch_, so a restart that was scheduled before
        // them finds a different number and does nothing.
        const uint32_t epoch = playEpoch_;
        Fw::GameHost::Get().DelayCall(
            [self, epoch] {
                // Stopped or cleared since: the pause does not bring it back.
                if (self && self->playEpoch_ == epoch && !self->frames.empty()) self->Play();
            },
            pause);
    }
}

void SpriteAnim::Stop() {
    isPlaying = false;
    ++playEpoch_;
    // Restores the default picture but leaves the object where the last frame put it.
    Show(defaultFrame, false);
}

void SpriteAnim::Clear() {
    isPlaying = false;
    ++playEpoch_;
    // The renderer lets go of its sprite before made_ frees the sprites built from textures;
    // otherwise it could be left holding a destroyed one.
    if (render) render->set_sprite(nullptr);
    frames.clear();
    made_.clear();
    positions.clear();
    totalFrame = 0;
}

void SpriteAnim::OnDestroy() { ++playEpoch_; }

// ---- UILabelEx ----

void UILabelEx::FindLabel() {
    // A label assigned beforehand, for example by a script, is kept.
    if (!m_Label) m_Label = GetComponent<toolkit::UILabel>();
}

void UILabelEx::Start() { FindLabel(); }

// Remembers the number as well as showing it, so that the next count starts from the value and
// need not read it back out of formatted text.
void UILabelEx::ShowValue(int32_t v, bool formatted) {
    value_ = v;
    valueKnown_ = true;
    if (m_Label) m_Label->set_text(formatted ? Formatted(Format, v) : std::to_string(v));
}

// Counts by val, which is an amount to add and not a target. From 100 with val 50 and time 2 the
// goal is 150, and after half a second m_curVal is 112.5 and the label shows 112. A negative val
// counts down.
void UILabelEx::SetProgressText(int32_t val, float time, Fw::Callback finished, const std::optional<std::string>& format) {
    FindLabel();
    // Nothing to add: the callback given here runs at once without being stored, and a count
    // already running goes on untouched.
    if (val == 0) {
        if (finished && gameObject().activeInHierarchy()) finished();
        return;
    }
    // A call without a callback leaves the stored one in place, and a blank format likewise leaves
    // Format as it was.
    if (finished) m_OnFinished = std::move(finished);
    if (format && !Trim(*format).empty()) Format = *format;
    // The number this label last showed; its text (formatted) is read only the first time.
    int32_t start = value_;
    if (!valueKnown_ && m_Label) {
        const std::string text = Trim(m_Label->text());
        // strtod reads only a leading number: "250 gold" starts from 250, while text that begins
        // with a word starts from 0.
        start = text.empty() ? 0 : static_cast<int32_t>(std::strtod(text.c_str(), nullptr));
    }
    m_curVal = static_cast<float>(start);
    m_maxTime = time;
    m_maxVal = val + start;
    m_addVal = val;
    m_isAnimate = true;
    m_isDone = false;
}

// The flags change before the callback, so a count started from inside it is not switched off
// again.
void UILabelEx::Finish() {
    m_isAnimate = false;
    m_isDone = true;
    if (m_OnFinished && Live(*this)) m_OnFinished();
}

void UILabelEx::Update() {
    if (!m_isAnimate) return;
    // With no duration the whole amount is added in one step, which also avoids dividing by zero.
    m_curVal += m_maxTime > 0 ? static_cast<float>(m_addVal) * engine::Time::deltaTime() / m_maxTime : static_cast<float>(m_addVal);
    const bool up = m_addVal > 0;
    // The sign of the amount decides which side of the goal counts as reached: adding -30 to 100
    // ends at 70 or below.
    if ((up && m_curVal >= static_cast<float>(m_maxVal)) || (!up && m_curVal <= static_cast<float>(m_maxVal)) || m_maxTime <= 0) {
        // Shows the exact goal, since the running float value may have passed it.
        ShowValue(m_maxVal, true);
        Finish();
        return;
    }
    ShowValue(static_cast<int32_t>(m_curVal), true);
}

void UILabelEx::StopProgressAnimate() {
    // Does nothing when no count is running, so the callback is not called a second time.
    if (!m_isAnimate || m_isDone) return;
    // Jumps to the goal and shows it as a plain number, without Format.
    ShowValue(m_maxVal, false);
    Finish();
}

// ---- UICDSlider ----

void UICDSlider::SetFill(float v) {
    if (CDTexture) CDTexture->set_fillAmount(v);
}

// Moves the fill from startVal down to endVal over time seconds. A call without a callback keeps
// the one stored earlier.
void UICDSlider::StartCD(float startVal, float endVal, float time, Fw::Callback finished) {
    if (!CDTexture) CDTexture = GetComponent<toolkit::UITexture>();
    if (finished) m_OnFinished = std::move(finished);
    // Set before any return, so that Update does not take this for a slider that was never started
    // and empty it.
    started_ = true;
    // Ends at once with an empty fill, whatever endVal is. Returning here also keeps a zero time
    // out of the division in Update.
    if (time <= 0) {
        m_isStop = true;
        if (m_OnFinished && Live(*this)) m_OnFinished();
        SetFill(0);
        return;
    }
    m_time = time;
    m_curPercent = startVal;
    m_endVal = endVal;
    m_maxVal = startVal - endVal;
    m_isStop = false;
    SetFill(m_curPercent);
}

void UICDSlider::Update() {
    if (!started_) {
        // Never started: it stops at once with an empty fill.
        started_ = true;
        m_isStop = true;
        SetFill(0);
        return;
    }
    // A pause leaves m_curPercent as it is, so the cooldown resumes from the same fill.
    if (m_isStop || m_isPause) return;
    // m_maxVal is the whole distance from start to end, so the speed is constant. From 1 to 0 in
    // 10 seconds, the fill is 0.75 after 2.5 seconds.
    m_curPercent -= m_maxVal * engine::Time::deltaTime() / m_time;
    SetFill(m_curPercent);
    if (m_endVal >= m_curPercent) {
        // The last step can pass the end value, so the fill is set to it exactly.
        if (gameObject().activeInHierarchy()) SetFill(m_endVal);
        m_isStop = true;
        if (m_OnFinished && Live(*this)) m_OnFinished();
    }
}

// ---- UIProgressEx ----

void UIProgressEx::Start() {
    // A container that is already assigned is kept; otherwise a child named "Container" is used if
    // there is one.
    if (!m_childContainer)
        if (engine::Transform* c = transform().Find("Container")) m_childContainer = c;
}

void UIProgressEx::Turn(float value) {
    // A full bar is one whole turn, so a value of 0.25 turns the container by 90 degrees.
    if (m_childContainer) m_childContainer->localEulerAngles = {0, 0, value * 360.f};
}

void UIProgressEx::RunCallback() {
    if (m_OnFinished && Live(*this)) m_OnFinished();
}

// Here val is a change relative to the bar's present value. Only the goal is limited to 0..1,
// while the speed stays val / time: from 0.8 with val 0.5 the goal is 1, reached after 40 percent
// of the time.
void UIProgressEx::Begin(float val, float time) {
    if (!m_Slider) m_Slider = GetComponent<toolkit::UIProgressBar>();
    const float from = m_Slider ? m_Slider->value() : 0.f;
    m_maxVal = std::clamp(from + val, 0.f, 1.f);
    m_leftVal = val;
    m_time = time;
    m_isAnimate = true;
}

void UIProgressEx::SetProgressPercent(float val, float time, Fw::Callback finished) {
    // While a run is active the whole request is dropped, including its callback.
    // SetProgressPercentLoop cuts the active run short instead.
    if (m_isAnimate) return;
    if (!m_Slider) m_Slider = GetComponent<toolkit::UIProgressBar>();
    if (finished) m_OnFinished = std::move(finished);
    Begin(val, time);
}

void UIProgressEx::SetProgressPercentLoop(float val, float time, Fw::Callback finished) {
    // The interrupted run reports before the new callback is stored, so the report goes to the old
    // one. The bar stays where it was cut, and the new run starts from there.
    if (m_isAnimate) {
        m_isAnimate = false;
        RunCallback();
    }
    if (finished) m_OnFinished = std::move(finished);
    // No change or no time: the bar does not move and the stored callback runs at once.
    if (val == 0 || time == 0) {
        RunCallback();
        return;
    }
    Begin(val, time);
}

void UIProgressEx::Update() {
    if (!m_isAnimate || !m_Slider) return;
    // Each step builds on the slider's own value and not on a separate counter, so a value set on
    // the slider from elsewhere during the run is carried on from.
    const float value = m_Slider->value() + (m_time > 0 ? m_leftVal * engine::Time::deltaTime() / m_time : m_leftVal);
    m_Slider->set_value(value);
    // Read back so that the container and the label follow what the bar holds, not what was asked
    // of it.
    const float now = m_Slider->value();
    Turn(now);
    // Rounded to the nearest percent, so 0.29 shows 29 and never 28.
    auto percent = [](float v) { return std::to_string(std::min(static_cast<int>(std::lround(v * 100.f)), 100)) + "/100"; };
    if (lblTarget) lblTarget->set_text(percent(now));
    const bool up = m_leftVal > 0;
    const bool done = up ? (now >= 1.f || now >= m_maxVal) : (now <= 0.f || now <= m_maxVal);
    if (!done) return;
    // Sets the bar, container and label to the exact goal after a possible overshoot.
    m_Slider->set_value(m_maxVal);
    Turn(m_maxVal);
    if (lblTarget) lblTarget->set_text(percent(m_maxVal));
    // Must come before the callback, because SetProgressPercent ignores requests while this flag
    // is up.
    m_isAnimate = false;
    RunCallback();
}

// ---- TweenRadial ----

void TweenRadial::Awake() { mSprite = GetComponent<toolkit::UISprite>(); }

// Resets the fill and both timers, so the effect plays again each time the object is enabled.
void TweenRadial::OnEnable() {
    if (mSprite) mSprite->set_fillAmount(0);
    delayCount = Delay;
    durationCount = 0;
}

void TweenRadial::Update() {
    const float dt = engine::Time::deltaTime();
    // The Update that uses up the delay returns as well, so filling begins in the one after it.
    if (delayCount > 0) {
        delayCount -= dt;
        return;
    }
    if (durationCount <= Duration) {
        // The fill is written before the time is added, so the first visible step is 0. With a
        // Duration of 2, a count of 0.5 gives 0.25. A Duration of 0 fills it at once.
        if (mSprite) mSprite->set_fillAmount(Duration > 0 ? durationCount / Duration : 1.f);
        durationCount += dt;
        return;
    }
    if (mSprite) mSprite->set_fillAmount(1);
}

// ---- UICullTransition ----

void UICullTransition::Awake() {
    mWidget = GetComponent<toolkit::UIWidget>();
    engine::Shader* shader = toolkit::UIDrawCall::LoadShader(kShader);
    // Each component makes and owns its material, so its flip value does not change other widgets.
    // cachedMaterial is a plain pointer to it.
    material_ = std::make_unique<engine::Material>(shader);
    cachedMaterial = material_.get();
    cachedMaterial->SetTexture("_Tex2", transitionTexture.get());
    cachedMaterial->SetFloat("_FlipValue", cullValue);
    // Marks the value as applied, so that the first Update does not rebuild for nothing.
    cachedCullValue = cullValue;
    if (mWidget) {
        mWidget->set_shader(kShader);
        mWidget->set_material(cachedMaterial);
    }
}

// Called after a material value changes. The widget is taken out of its panel and added again,
// then marked as changed; without a panel only the mark is made.
void UICullTransition::Rebuild() {
    if (!mWidget) return;
    if (toolkit::UIPanel* p = mWidget->panel()) {
        p->RemoveWidget(*mWidget);
        p->AddWidget(*mWidget);
    }
    mWidget->MarkAsChanged();
}

void UICullTransition::SetCullValue(float v) {
    // Both copies are compared, because an animation may already have written v into cullValue.
    // Testing that field alone would return early and leave the material unchanged.
    if (v == cachedCullValue && v == cullValue) return;
    if (cachedMaterial) cachedMaterial->SetFloat("_FlipValue", v);
    cullValue = cachedCullValue = v;
    Rebuild();
}

void UICullTransition::SetTransitionTexture(engine::Object* t) {
    if (t == transitionTexture.get()) return;
    // Before Awake there is no material yet; the texture is only stored, and Awake passes it on.
    if (cachedMaterial) cachedMaterial->SetTexture("_Tex2", t);
    transitionTexture = t;
    Rebuild();
}

// An animation that writes cullValue directly is applied here.
void UICullTransition::Update() {
    if (cullValue != cachedCullValue) SetCullValue(cullValue);
}

// ---- AnimationPlayer ----

void AnimationPlayer::Start() {
    // The search starts at the parent, so a panel on this object is not taken, and it stops at the
    // nearest one found. A panel assigned beforehand skips the search.
    for (engine::Transform* t = transform().parent(); t && !panel; t = t->parent()) panel = t->gameObject().GetComponent<toolkit::UIPanel>();
    std::vector<toolkit::UIPanel*> own = gameObject().GetComponentsInChildren<toolkit::UIPanel>(true);
    if (own.empty()) {
        ::Debugger::LogError("ui has no UIPanel " + gameObject().name());
    } else if (panel) {
        // Read before the loop, which changes the first panel's depth too. Own depths of 5 and 7
        // under a panel at 20 with depthAdd 10 become 30 and 32, so their spacing is kept.
        const int base = own.front()->depth();
        const int to = panel->depth() + depthAdd;
        for (toolkit::UIPanel* p : own) p->set_depth(to + (p->depth() - base));
    }
    if (background) {
        engine::Ref<AnimationPlayer> self = this;
        toolkit::UIEventListener::Get(*background)->onClick.Set([self](engine::GameObject*) {
            if (self) self->Skip();
        });
    }
}

void AnimationPlayer::Report() {
    // An end and a skip, or two end events, report once.
    if (reported_) return;
    // Set before the callback, so that an end event or skip raised from inside it is not reported
    // again.
    reported_ = true;
    if (onFinished) onFinished(0);
}

void AnimationPlayer::Skip() {
    // A click counts only while the animation plays and skipping is allowed.
    if (!CanSkip || !isPlaying) return;
    isPlaying = false;
    Report();
}

// Unlike Skip, this asks for neither CanSkip nor isPlaying; Report alone keeps it to one callback.
void AnimationPlayer::OnAnimationEnd() {
    isPlaying = false;
    Report();
}

void AnimationReseter::OnDisable() {
    // Rewinding on disable means the tween does not show its old end state when the object is next
    // enabled.
    if (auto* tween = GetComponent<toolkit::UITweener>()) tween->ResetToBeginning();
}

// ---- AnimatorWatchDog ----

void AnimatorWatchDog::Awake() {
    mAnimator = GetComponent<engine::Animator>();
    queue.clear();
}

// Uses the animator without a check, so callers must have tested mAnimator first. The stored
// Variant is converted here to the type each command needs.
void AnimatorWatchDog::Run(const Handle& h) {
    engine::Animator& a = *mAnimator;
    switch (h.type) {
        case HandleType::SetTrigger: a.SetTrigger(h.key); break;
        case HandleType::SetBool: a.SetBool(h.key, h.value.Truthy()); break;
        case HandleType::SetInt: a.SetInteger(h.key, static_cast<int>(h.value.ToInteger())); break;
        case HandleType::SetFloat: a.SetFloat(h.key, static_cast<float>(h.value.ToNumber())); break;
        case HandleType::Play: a.Play(h.key); break;
    }
}

// A command runs at once only when nothing older still waits, so commands keep their order.
void AnimatorWatchDog::Issue(Handle h) {
    if (mAnimator && mAnimator->isInitialized() && queue.empty()) {
        Run(h);
        return;
    }
    // Waits for Update, either because the animator is not ready or because older commands are
    // still queued.
    queue.push_back(std::move(h));
}

// The five public commands differ only in the Handle they build. SetTrigger and Play pass an empty
// value, which Run does not read.
void AnimatorWatchDog::SetInteger(const std::string& key, int32_t value) { Issue({HandleType::SetInt, key, engine::Variant(value)}); }
void AnimatorWatchDog::SetFloat(const std::string& key, float value) { Issue({HandleType::SetFloat, key, engine::Variant(value)}); }
void AnimatorWatchDog::SetTrigger(const std::string& key) { Issue({HandleType::SetTrigger, key, {}}); }
void AnimatorWatchDog::SetBool(const std::string& key, bool value) { Issue({HandleType::SetBool, key, engine::Variant(value)}); }
void AnimatorWatchDog::Play(const std::string& key) { Issue({HandleType::Play, key, {}}); }

void AnimatorWatchDog::Update() {
    if (!mAnimator || !mAnimator->isInitialized() || queue.empty()) return;
    // One command is run per Update, so three waiting commands need three frames. The handle is
    // moved out first, because pop_front destroys the element.
    Handle h = std::move(queue.front());
    queue.pop_front();
    Run(h);
}

// ---- UIAnimationEvent ----

void UIAnimationEvent::OnAnimationEvent(const std::string& param) {
    if (!Fw::GameHost::Get().Exists()) return;
    engine::Ref<UIAnimationEvent> self = this;
    // The broadcast is put off through a delayed call of 0 and does not run inside the animation
    // event itself. The param is captured by value, so it is still there when the call runs.
    Fw::StartDelayedCall(
        *this,
        [self, param] {
            if (!self) return;
            Fw::Manager::ScriptHost* host = Fw::GameHost::Get().Scripts();
            if (!host) return;
            // The default is written into the field, so later events reuse it. The panel name
            // found below is kept in the same way.
            if (self->callback.empty()) self->callback = "OnAnimationEvent";
            auto* ui = Fw::ManagerLookup::Find<Fw::Manager::UIManager>();
            if (self->panel.empty() && ui)
                if (engine::GameObject* layer = ui->GetUIOfObject(&self->gameObject())) self->panel = layer->name();
            engine::GameObject* parent = ui ? ui->UIParent() : nullptr;
            // When the UI parent is missing or has no child of that name, the message goes to the
            // root object's name instead.
            if (ui && (!parent || !parent->FindChild(self->panel)))
                if (engine::GameObject* root = ui->Root()) self->panel = root->name();
            host->CallFunction("broadcastMsgTo", {engine::Variant(self->panel), engine::Variant(self->callback), engine::Variant(param),
                                                  engine::Variant(engine::MakeObjectRef(&self->gameObject()))});
        },
        0);
}

// ---- tween starters ----

void UIAchvAnim::OnEnable() {
    std::vector<toolkit::UITweener*> tweens = gameObject().GetComponentsInChildren<toolkit::UITweener>(true);
    // Starts at 1: the first tween found is not played from here.
    for (std::size_t i = 1; i < tweens.size(); ++i) tweens[i]->PlayForward();
}

void BGEnterAnim::TweenTo(Vector3 from, Vector3 to, Fw::Callback callback) {
    toolkit::TweenPosition* existing = GetComponent<toolkit::TweenPosition>();
    // The easing already set on the component is read before Begin and put back afterwards, so a
    // new run keeps it. Without a component it is linear.
    const auto method = existing ? existing->method : toolkit::UITweener::Method::Linear;
    toolkit::TweenPosition* tween = toolkit::TweenPosition::Begin(gameObject(), 0.7f, to);
    tween->from = from;
    tween->method = method;
    tween->delay = delay;
    // An empty callback is not added, since calling it at the end would fail.
    if (callback) tween->onFinished.Add([callback] { callback(); });
}

void BGEnterAnim::EnterAnim(Fw::Callback callback) {
    // Remembers the place the object leaves, because ExitAnim moves back to it. EnterAnim
    // therefore has to come before ExitAnim.
    cachePos = transform().localPosition;
    TweenTo(cachePos, pos, std::move(callback));
}

void BGEnterAnim::ExitAnim(Fw::Callback callback) { TweenTo(transform().localPosition, cachePos, std::move(callback)); }

void ProgressController::Update() {
    toolkit::UIProgressBar* bar = slider.Get(*this);
    toolkit::TweenPosition* tween = tweenPosition.Get(*this);
    // The bar's value serves as the tween's progress, so moving the bar moves the object along the
    // tween's path in both directions.
    if (bar && tween) tween->Sample(bar->value(), false);
}

void PlaySoundEx::Awake() {
    // The listener may still hold this handler after the component is gone, so it keeps a Ref and
    // tests it before use.
    engine::Ref<PlaySoundEx> self = this;
    toolkit::UIEventListener::Get(gameObject())->onClick.Add([self](engine::GameObject*) {
        if (self) self->OnClick();
    });
}

void PlaySoundEx::OnClick() { toolkit::UITools::PlaySound(audioClip); }

// ---- BezierManager ----

void BezierManager::Play(Vector3 v1, Vector3 v2, Vector3 v3, Vector3 v4, float tick) {
    // The tick is the flight time in seconds, despite the field's name; 0 keeps the time already
    // set.
    if (tick != 0) speed = tick;
    points_ = {v1, v2, v3, v4};
    t = 0;
    isPlay = true;
}

void BezierManager::Update() {
    if (!isPlay) return;
    t += engine::Time::deltaTime();
    // Limited to 1 so that a long frame cannot carry the object past the last point; a time of 0
    // goes straight there.
    const float k = speed > 0 ? std::min(t / speed, 1.f) : 1.f;
    const float e = k * k;  // ease-in quadratic
    const float u = 1 - e;
    // Cubic Bezier weights that add up to 1. Half-way through, k is 0.5, e is 0.25 and u is 0.75,
    // so the four points weigh about 0.42, 0.42, 0.14 and 0.02: the object is still near the
    // start, as the ease-in wants.
    transform().localPosition = points_[0] * (u * u * u) + points_[1] * (3 * u * u * e) + points_[2] * (3 * u * e * e) + points_[3] * (e * e * e);
    if (t < speed) return;
    // All run state is cleared before the callback, so a Play called from it is not undone.
    isPlay = false;
    t = 0;
    speed = 0;
    if (m_OnFinished && Live(*this)) m_OnFinished();
}

// ---- script members ----

void SpriteAnim::Bind(engine::TypeBuilder<SpriteAnim>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("frames", [](SpriteAnim& a) {
            std::vector<engine::Sprite*> out;
            for (const auto& f : a.frames) out.push_back(f.get());
            return out; }, [](SpriteAnim& a, const std::vector<engine::Sprite*>& fs) {
            a.frames.clear();
            for (engine::Sprite* f : fs) a.frames.emplace_back(f); })
        .Property("defaultFrame", &SpriteAnim::defaultFrame)
        .Property("speed", &SpriteAnim::speed)
        .Property("times", &SpriteAnim::times)
        .Property("interval1", &SpriteAnim::interval1)
        .Property("interval2", &SpriteAnim::interval2)
        .Method("Init", [](SpriteAnim& a, const std::vector<engine::Object*>& objs, std::optional<std::vector<float>> pt, int32_t def, float s, int32_t tms, float r1,
                           float r2) { a.Init(objs, pt, def, s, tms, r1, r2); })
        .Method("Play", [](SpriteAnim& a) { a.Play(); })
        .Method("Stop", [](SpriteAnim& a) { a.Stop(); })
        .Method("Clear", [](SpriteAnim& a) { a.Clear(); });
}

void UILabelEx::Bind(engine::TypeBuilder<UILabelEx>& b) {
    // The two empty Variants are defaults for the last arguments, so a script may leave out the
    // callback and the format.
    b.Base<engine::Component>()
        .AsComponent()
        .Property("m_Label", [](UILabelEx& l) { return l.m_Label.get(); }, [](UILabelEx& l, toolkit::UILabel* v) { l.m_Label = v; })
        .Property("Format", &UILabelEx::Format)
        .Method("SetProgressText", [](UILabelEx& l, int32_t val, float time, Fw::Callback cb, std::optional<std::string> f) { l.SetProgressText(val, time, std::move(cb), f); },
                {engine::Variant(), engine::Variant()})
        .Method("StopProgressAnimate", [](UILabelEx& l) { l.StopProgressAnimate(); });
}

void UICDSlider::Bind(engine::TypeBuilder<UICDSlider>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("CDTexture", [](UICDSlider& s) { return s.CDTexture.get(); }, [](UICDSlider& s, toolkit::UITexture* t) { s.CDTexture = t; })
        .Property("PauseCD", [](UICDSlider& s) { return s.m_isPause; }, [](UICDSlider& s, bool p) { s.m_isPause = p; })
        .Method("StartCD", [](UICDSlider& s, float a, float e, float t, Fw::Callback cb) { s.StartCD(a, e, t, std::move(cb)); }, {engine::Variant()});
}

void UIProgressEx::Bind(engine::TypeBuilder<UIProgressEx>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("m_Slider", [](UIProgressEx& p) { return p.m_Slider.get(); }, [](UIProgressEx& p, toolkit::UIProgressBar* s) { p.m_Slider = s; })
        .Property("lblTarget", [](UIProgressEx& p) { return p.lblTarget.get(); }, [](UIProgressEx& p, toolkit::UILabel* l) { p.lblTarget = l; })
        .Property("strFormat", &UIProgressEx::strFormat)
        .Property("m_childContainer", [](UIProgressEx& p) { return p.m_childContainer.get(); }, [](UIProgressEx& p, engine::Transform* t) { p.m_childContainer = t; })
        .ReadOnly("IsAnimate", &UIProgressEx::IsAnimate)
        .Method("SetProgressPercentLoop", [](UIProgressEx& p, float v, float t, Fw::Callback cb) { p.SetProgressPercentLoop(v, t, std::move(cb)); }, {engine::Variant()})
        .Method("SetProgressPercent", [](UIProgressEx& p, float v, float t, Fw::Callback cb) { p.SetProgressPercent(v, t, std::move(cb)); }, {engine::Variant()});
}

void TweenRadial::Bind(engine::TypeBuilder<TweenRadial>& b) {
    b.Hidden().Base<engine::Component>().AsComponent().HiddenProperty("Delay", &TweenRadial::Delay).HiddenProperty("Duration", &TweenRadial::Duration);
}

void UICullTransition::Bind(engine::TypeBuilder<UICullTransition>& b) {
    // CullValue goes through the setter and takes effect at once. The hidden cullValue is the bare
    // field, and a write to it reaches the material in the next Update.
    b.Base<engine::Component>()
        .AsComponent()
        .Property("CullValue", &UICullTransition::CullValue, &UICullTransition::SetCullValue)
        .Property("TransitionTexture", &UICullTransition::TransitionTexture, &UICullTransition::SetTransitionTexture)
        .HiddenProperty("cullValue", &UICullTransition::cullValue);
}

void AnimationPlayer::Bind(engine::TypeBuilder<AnimationPlayer>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("panel", [](AnimationPlayer& p) { return p.panel.get(); }, [](AnimationPlayer& p, toolkit::UIPanel* v) { p.panel = v; })
        .Property("depthAdd", &AnimationPlayer::depthAdd)
        .Property("animator", [](AnimationPlayer& p) { return p.animator.get(); }, [](AnimationPlayer& p, engine::Animator* a) { p.animator = a; })
        .Property("background", [](AnimationPlayer& p) { return p.background.get(); }, [](AnimationPlayer& p, engine::GameObject* g) { p.background = g; })
        .Property("nextAnims", &AnimationPlayer::nextAnims)
        .Property("onFinished", &AnimationPlayer::onFinished)
        .Property("CanSkip", &AnimationPlayer::CanSkip)
        .Method("OnAnimationEnd", [](AnimationPlayer& p) { p.OnAnimationEnd(); });
}

void AnimationPlayerEvent::Bind(engine::TypeBuilder<AnimationPlayerEvent>& b) {
    b.Hidden().Base<engine::Component>().AsComponent().Method("OnAnimationEnd", [](AnimationPlayerEvent& e) { e.OnAnimationEnd(); });
}

void AnimationReseter::Bind(engine::TypeBuilder<AnimationReseter>& b) { b.Hidden().Base<engine::Component>().AsComponent(); }

void AnimatorWatchDog::Bind(engine::TypeBuilder<AnimatorWatchDog>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Enum<HandleType>("HandleType", {{"SetTrigger", HandleType::SetTrigger}, {"SetBool", HandleType::SetBool}, {"SetInt", HandleType::SetInt}, {"SetFloat", HandleType::SetFloat}, {"Play", HandleType::Play}})
        .Method("SetInteger", [](AnimatorWatchDog& w, const std::string& k, int32_t v) { w.SetInteger(k, v); })
        .Method("SetFloat", [](AnimatorWatchDog& w, const std::string& k, float v) { w.SetFloat(k, v); })
        .Method("SetTrigger", [](AnimatorWatchDog& w, const std::string& k) { w.SetTrigger(k); })
        .Method("SetBool", [](AnimatorWatchDog& w, const std::string& k, bool v) { w.SetBool(k, v); })
        .Method("Play", [](AnimatorWatchDog& w, const std::string& k) { w.Play(k); });
}

void UIAnimationEvent::Bind(engine::TypeBuilder<UIAnimationEvent>& b) {
    b.Hidden()
        .Base<engine::Component>()
        .AsComponent()
        .HiddenProperty("panel", &UIAnimationEvent::panel)
        .HiddenProperty("callback", &UIAnimationEvent::callback)
        .Method("OnAnimationEvent", [](UIAnimationEvent& e, const std::string& p) { e.OnAnimationEvent(p); });
}

void UIAchvAnim::Bind(engine::TypeBuilder<UIAchvAnim>& b) { b.Hidden().Base<engine::Component>().AsComponent(); }

void BGEnterAnim::Bind(engine::TypeBuilder<BGEnterAnim>& b) {
    b.Hidden()
        .Base<engine::Component>()
        .AsComponent()
        .HiddenProperty("pos", &BGEnterAnim::pos)
        .HiddenProperty("delay", &BGEnterAnim::delay)
        .Method("EnterAnim", [](BGEnterAnim& a, Fw::Callback cb) { a.EnterAnim(std::move(cb)); }, {engine::Variant()})
        .Method("ExitAnim", [](BGEnterAnim& a, Fw::Callback cb) { a.ExitAnim(std::move(cb)); }, {engine::Variant()});
}

void ProgressController::Bind(engine::TypeBuilder<ProgressController>& b) {
    b.Hidden().Base<engine::Component>().AsComponent();
    toolkit::BindLink(b, "slider", &ProgressController::slider);
    toolkit::BindLink(b, "tweenPosition", &ProgressController::tweenPosition);
}

void PlaySoundEx::Bind(engine::TypeBuilder<PlaySoundEx>& b) { b.Hidden().Base<engine::Component>().AsComponent().HiddenProperty("audioClip", &PlaySoundEx::audioClip); }

void BezierManager::Bind(engine::TypeBuilder<BezierManager>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("OnFinished", &BezierManager::m_OnFinished)
        .Method("Play", [](BezierManager& m, Vector3 a, Vector3 c1, Vector3 c2, Vector3 d, float tick) { m.Play(a, c1, c2, d, tick); });
}

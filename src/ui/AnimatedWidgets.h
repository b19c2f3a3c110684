#pragma once
// Small components that screen templates carry and scripts drive: frame animation on a sprite
// renderer, counting number labels, countdown and progress fills, a radial fill-in, full-screen
// animation players with skip, an animator command buffer, an animation-event relay to the scripts,
// tween starters and a Bézier mover. Completion callbacks run only while the component is enabled
// and its object active, unless a member says otherwise. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Variant.h"
#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/SceneLink.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UIProgressBar.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class UILabel;
class UIPanel;
class UIProgressBar;
class UISlider;
class UISprite;
class UITexture;
class UIWidget;
class UITweener;
class TweenPosition;
}  // namespace toolkit

// Frame-by-frame animation on the object's sprite renderer.
class SpriteAnim : public engine::Component {
public:
    std::vector<engine::Ref<engine::Sprite>> frames;
    int32_t defaultFrame = 0;
    float speed = 0.2f;  // seconds a frame
    int32_t times = -1;  // cycles to play; ≤ 0 loops forever
    float interval1 = 3;
    float interval2 = 5;
    engine::Ref<engine::SpriteRenderer> render;
    int32_t totalFrame = 0;
    int32_t curFrame = 0;
    std::vector<toolkit::Vector3> positions;
    bool isPlaying = false;
    bool cmdStop = false;
    float elapse = 0;
    int32_t curTimes = 0;

    // objs: sprites or textures; pt: two values (x, y) per frame, or none.
    void Init(const std::vector<engine::Object*>& objs, const std::optional<std::vector<float>>& pt, int32_t def, float s, int32_t tms, float r1, float r2);
    void Play();
    void Stop();
    void Clear();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<SpriteAnim>& b);

private:
    void Show(int32_t frame, bool move);
    bool ValidFrame(int32_t frame) const { return frame >= 0 && frame < static_cast<int32_t>(frames.size()); }
    std::vector<std::unique_ptr<engine::Sprite>> made_;  // sprites made from textures
    // Bumped by Stop and Clear: a restart asked for before them is dropped.
    uint32_t playEpoch_ = 0;
};

// A label that counts up or down to a number.
class UILabelEx : public engine::Component {
public:
    bool m_isAnimate = false;
    engine::Ref<toolkit::UILabel> m_Label;
    float m_curVal = 0;
    Com::Vossa::Framework::Callback m_OnFinished;
    int32_t m_maxVal = 0;
    int32_t m_addVal = 0;
    float m_maxTime = 0;
    bool m_isDone = true;
    std::string Format = "{0}";

    void SetProgressText(int32_t val, float time, Com::Vossa::Framework::Callback finished, const std::optional<std::string>& format);
    void StopProgressAnimate();
    // The number shown, kept here rather than read back from the label's text.
    int32_t value() const { return value_; }

    void Start() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<UILabelEx>& b);

private:
    void FindLabel();
    void ShowValue(int32_t v, bool formatted);
    void Finish();
    int32_t value_ = 0;
    bool valueKnown_ = false;
};

// A countdown fill on a texture widget.
class UICDSlider : public engine::Component {
public:
    bool m_isPause = false;
    bool m_isStop = true;
    engine::Ref<toolkit::UITexture> CDTexture;
    float m_time = 0;
    Com::Vossa::Framework::Callback m_OnFinished;
    float m_maxVal = 1;
    float m_endVal = 0;
    float m_curPercent = 0;

    void StartCD(float startVal, float endVal, float time, Com::Vossa::Framework::Callback finished);

    void Update() override;

    static void Bind(engine::TypeBuilder<UICDSlider>& b);

private:
    void SetFill(float v);
    bool started_ = false;
};

// An animated progress bar with a turning container and a "n/100" label.
class UIProgressEx : public engine::Component {
public:
    bool m_isAnimate = false;
    engine::Ref<toolkit::UIProgressBar> m_Slider;
    float m_time = 0;
    float m_maxVal = 0;  // the target value
    float m_leftVal = 0;
    engine::Ref<toolkit::UILabel> lblTarget;
    std::string strFormat = "{0}/100";
    engine::Ref<engine::Transform> m_childContainer;
    Com::Vossa::Framework::Callback m_OnFinished;

    bool IsAnimate() const { return m_isAnimate; }
    void SetProgressPercent(float val, float time, Com::Vossa::Framework::Callback finished);
    void SetProgressPercentLoop(float val, float time, Com::Vossa::Framework::Callback finished);

    void Start() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<UIProgressEx>& b);

private:
    void Begin(float val, float time);
    void Turn(float value);
    void RunCallback();
};

// A radial fill-in of the sprite widget after a delay.
class TweenRadial : public engine::Component {
public:
    engine::Ref<toolkit::UISprite> mSprite;
    float Delay = 0;
    float Duration = 1;
    float delayCount = 0;
    float durationCount = 0;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<TweenRadial>& b);
};

// A dissolve of the widget on its object towards transitionTexture, by cullValue (0..1), through
// a material of its own with the flip shader.
class UICullTransition : public engine::Component {
public:
    static constexpr const char* kShader = "Tallowvine/Transparent Flip";

    engine::Ref<toolkit::UIWidget> mWidget;
    engine::Ref<engine::Object> transitionTexture;
    engine::Material* cachedMaterial = nullptr;
    float cullValue = 1;
    float cachedCullValue = 1;

    float CullValue() const { return cullValue; }
    void SetCullValue(float v);
    engine::Object* TransitionTexture() const { return transitionTexture.get(); }
    void SetTransitionTexture(engine::Object* t);

    void Awake() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<UICullTransition>& b);

private:
    // Off its panel and marked changed, so that the panel builds it again with the new values.
    void Rebuild();
    std::unique_ptr<engine::Material> material_;
};

// A full-screen animation above its parent panel, skipped by a click on its background.
class AnimationPlayer : public engine::Component {
public:
    engine::Ref<toolkit::UIPanel> panel;
    int32_t depthAdd = 20;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> background;
    std::vector<std::string> nextAnims;
    bool CanSkip = false;
    Com::Vossa::Framework::CallbackInt onFinished;
    bool isPlaying = true;

    void OnAnimationEnd();
    void Skip();

    void Start() override;

    static void Bind(engine::TypeBuilder<AnimationPlayer>& b);

private:
    void Report();
    bool reported_ = false;
};

// Relays the animation-end event of a child animator to its player.
class AnimationPlayerEvent : public engine::Component {
public:
    engine::Ref<AnimationPlayer> player;
    void OnAnimationEnd() {
        if (player) player->OnAnimationEnd();
    }
    static void Bind(engine::TypeBuilder<AnimationPlayerEvent>& b);
};

// Resets the tween on its object to its beginning when disabled.
class AnimationReseter : public engine::Component {
public:
    void OnDisable() override;
    static void Bind(engine::TypeBuilder<AnimationReseter>& b);
};

// Commands to an animator that may not be initialised yet, kept in order until it is.
class AnimatorWatchDog : public engine::Component {
public:
    enum class HandleType { SetTrigger = 0, SetBool = 1, SetInt = 2, SetFloat = 3, Play = 4 };
    struct Handle {
        HandleType type = HandleType::SetTrigger;
        std::string key;
        engine::Variant value;
    };

    engine::Ref<engine::Animator> mAnimator;
    std::deque<Handle> queue;

    void SetInteger(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetTrigger(const std::string& key);
    void SetBool(const std::string& key, bool value);
    void Play(const std::string& key);

    void Awake() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<AnimatorWatchDog>& b);

private:
    void Issue(Handle h);
    void Run(const Handle& h);
};

// An animation event relayed to the scripts' "broadcastMsgTo", one frame later.
class UIAnimationEvent : public engine::Component {
public:
    std::string panel;
    std::string callback;

    void OnAnimationEvent(const std::string& param);

    static void Bind(engine::TypeBuilder<UIAnimationEvent>& b);
};

// Plays forward every tween on its object and below, except the first one found, when enabled.
class UIAchvAnim : public engine::Component {
public:
    void OnEnable() override;
    static void Bind(engine::TypeBuilder<UIAchvAnim>& b);
};

// Moves its object in to `pos` and back out, after `delay`, with the curve of its position tween.
class BGEnterAnim : public engine::Component {
public:
    toolkit::Vector3 pos;
    float delay = 0;
    toolkit::Vector3 cachePos;

    void EnterAnim(Com::Vossa::Framework::Callback callback);
    void ExitAnim(Com::Vossa::Framework::Callback callback);

    static void Bind(engine::TypeBuilder<BGEnterAnim>& b);

private:
    void TweenTo(toolkit::Vector3 from, toolkit::Vector3 to, Com::Vossa::Framework::Callback callback);
};

// Samples a position tween at a progress bar's value every frame.
class ProgressController : public engine::Component {
public:
    toolkit::SceneLink<toolkit::UIProgressBar> slider;
    toolkit::SceneLink<toolkit::TweenPosition> tweenPosition;

    void Update() override;
    static void Bind(engine::TypeBuilder<ProgressController>& b);
};

// Plays its clip through the toolkit's sound player when clicked.
class PlaySoundEx : public engine::Component {
public:
    std::string audioClip;

    void OnClick();
    void Awake() override;
    static void Bind(engine::TypeBuilder<PlaySoundEx>& b);
};

// Moves its object along a cubic Bézier path over a time.
class BezierManager : public engine::Component {
public:
    float t = 0;
    bool isPlay = false;
    float speed = 1;
    Com::Vossa::Framework::Callback m_OnFinished;

    void Play(toolkit::Vector3 v1, toolkit::Vector3 v2, toolkit::Vector3 v3, toolkit::Vector3 v4, float tick);

    void Update() override;
    void OnDestroy() override { m_OnFinished = nullptr; }

    static void Bind(engine::TypeBuilder<BezierManager>& b);

private:
    std::array<toolkit::Vector3, 4> points_{};
};

/*
 * Connects scene objects to their character models and spreads touches over the models that are
 * registered. A proxy creates its model in Awake(), finds the description path by object name in
 * Start(), and then joins a shared registry. Touches travel from the UI camera through a sink to
 * Live2dStatic, which passes them to the registered proxies, and each proxy decides whether its
 * model reacts. Paths must be set before Start() runs, because the lookup happens once there. The
 * rest builds a colour matrix from hue, saturation and lightness, and exposes the classes to
 * scripts.
 */
#include "ui/model/LAppModelProxy.h"

#include <algorithm>
#include <cmath>

#include "core/Util.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/live2d/Support.h"
#include "platform/toolkit/UICamera.h"

namespace {

// Removes each occurrence, wherever it stands, so "Hero(Clone)(Clone)" becomes "Hero". The search
// restarts from the front after an erase, and it ends because the string gets shorter every time.
std::string WithoutClone(std::string name) {
    static const std::string clone = "(Clone)";
    for (std::size_t at; (at = name.find(clone)) != std::string::npos;) name.erase(at, clone.size());
    return name;
}

// What the UI camera's touches reach.
class RegistrySink : public toolkit::ModelTouchSink {
public:
    void ClickEvent(toolkit::Vector2 pos) override { Live2dStatic::ClickEvent(pos); }
    void Dragging(toolkit::Vector2 pos) override { Live2dStatic::Dragging(pos); }
    void DragEnd() override { Live2dStatic::DragEnd(); }
};

// The camera is given a bare address, so the sink is a function static that lives until the
// program ends. Calling this again passes the same address and changes nothing.
void InstallSink() {
    static RegistrySink sink;
    toolkit::UICamera::SetModelTouchSink(&sink);
}

// Proxies alive now, in registration order; a tap or drag may destroy or register models.
std::vector<LAppModelProxy*> LiveProxies() {
    // A copy of the pointers, so adding to or erasing from the registry during a walk cannot
    // invalidate the loop's iterators. Empty references are left out.
    std::vector<LAppModelProxy*> out;
    for (const auto& p : Live2dStatic::allWorkingSet())
        if (p) out.push_back(p.get());
    return out;
}

}  // namespace

// The other methods skip their work while model is null, so settings made before this point do not
// reach a model.
void LAppModelProxy::Awake() { model = std::make_unique<LAppModel>(this); }

void LAppModelProxy::OnEnable() {
    // The listener captures this, so it has to be removed in OnDisable() before the proxy goes
    // away. It tests model on each call because Destroy() resets the model while the listener may
    // still be installed.
    postRender_ = engine::Camera::AddPostRenderListener([this](engine::Camera&) {
        if (model) model->Draw();
    });
}

void LAppModelProxy::OnDisable() {
    engine::Camera::RemovePostRenderListener(postRender_);
    postRender_ = 0;
}

// The parent names the character when there is one, otherwise the object itself does: a parent
// called "Hero(Clone)" looks up "Hero". A missing path gives a warning and no load, yet the proxy
// is still registered. m_Obj is that same root, so Destroy() later takes down the parent and not
// just this object.
void LAppModelProxy::Start() {
    engine::Transform* up = transform().parent();
    engine::GameObject& root = up ? up->gameObject() : gameObject();
    const std::string name = WithoutClone(root.name());
    const std::string path = Live2dStatic::getJsonPath(name);
    if (path.empty()) engine::Console::Write(engine::LogType::Warning, "Live2D : no model description for " + name);
    else if (model) model->LoadFromStreamingAssets(path);
    m_Obj = &root;
    Live2dStatic::AddLive2d(this);
}

void LAppModelProxy::Update() {
    // m_stop holds back the whole per-frame update, not just motions, and with it the draw below.
    // The camera listener does not look at m_stop, so a stopped model is still drawn.
    if (!model || m_stop) return;
    model->Update();
    // model is tested again because Destroy() may have reset it in the meantime. The engine
    // pointer can be null too, so it is checked before the render mode is read.
    if (model && model->GetLive2DModelEngine() && model->GetLive2DModelEngine()->getRenderMode() == 1) model->Draw();
}

void LAppModelProxy::OnDestroy() {
    // However the object goes, the registry must not keep it.
    Live2dStatic::RemoveLive2d(this);
}

// Does nothing before Start() or on a second call, since m_Obj is null in both cases. The root is
// hidden first, and the model is released before its object is freed. The proxy leaves the
// registry before the root is destroyed, so touches no longer reach it; the removal in OnDestroy()
// then finds nothing left to do.
void LAppModelProxy::Destroy() {
    if (!m_Obj) return;
    m_Obj->SetActive(false);
    if (auto* c = GetComponent<engine::AudioSource>()) engine::Destroy(*c);
    if (auto* c = GetComponent<engine::MeshCollider>()) engine::Destroy(*c);
    if (auto* c = GetComponent<engine::MeshFilter>()) engine::Destroy(*c);
    if (model) model->releaseModel();
    model.reset();
    Live2dStatic::RemoveLive2d(this);
    engine::Destroy(*m_Obj);
    m_Obj = nullptr;
    Com::Vossa::Framework::Utils::Util::GcCollect();
}

// An empty function is passed on as well and switches the custom step off.
void LAppModelProxy::CustomSetParamsOpen(Action func) {
    if (model) model->customSetParamsFunc = std::move(func);
}

void LAppModelProxy::AutoBreath(bool v) {
    m_autoBreath = v;
    if (model) model->SetAutoBreath(v);
}

void LAppModelProxy::AccelerationOpen(bool v) {
    m_accelOpen = v;
    if (model) model->SetAccelOpen(v);
}

void LAppModelProxy::AutoBlinkEyes(bool v) {
    m_blinkEyesOpen = v;
    if (model) model->SetAutoBlinkEyes(v);
}

void LAppModelProxy::SetAnimationStartCallback(LAppModel::MotionCallback f) {
    if (model) model->SetStartAnimationCallback(std::move(f));
}
void LAppModelProxy::SetAnimationEndCallback(LAppModel::GroupCallback f) {
    if (model) model->SetEndAnimationCallback(std::move(f));
}
void LAppModelProxy::SetExpressionStartCallback(LAppModel::NameCallback f) {
    if (model) model->SetStartExpressionCallback(std::move(f));
}
void LAppModelProxy::SetExpressionEndCallback(LAppModel::NameCallback f) {
    if (model) model->SetEndExpressionCallback(std::move(f));
}
void LAppModelProxy::SetMouthMoveStartCallback(LAppModel::MotionCallback f) {
    if (model) model->SetStartMouthMoveCallback(std::move(f));
}
void LAppModelProxy::SetMouthMoveEndCallback(LAppModel::GroupCallback f) {
    if (model) model->SetEndMouthMoveCallback(std::move(f));
}

void LAppModelProxy::SetClickCallback(const std::string& areaName, Action func) {
    if (model) model->SetClickCallback(areaName, std::move(func));
}

bool LAppModelProxy::PlayAnimation(const std::string& group, int no, int priority, Action endFunc, Action startFunc) {
    if (!model) return false;
    // Lifts an earlier StopAnimation() before the motion is tried, so updates resume even when
    // StartMotion() refuses and this returns false.
    m_stop = false;
    return model->StartMotion(group, no, priority, std::move(endFunc), std::move(startFunc), false);
}

bool LAppModelProxy::PlayMouthAnim(const std::string& group, int no, int priority, Action endFunc, Action startFunc) {
    if (!model) return false;
    // The stop flag is shared with PlayAnimation(), so a mouth motion also sets a stopped body
    // moving again.
    m_stop = false;
    return model->StartMotion(group, no, priority, std::move(endFunc), std::move(startFunc), true);
}

// Freezes the model by halting its updates; the motions are not cleared here. PlayAnimation() or
// PlayMouthAnim() lifts the stop. Without a model the flag stays as it was.
void LAppModelProxy::StopAnimation() {
    if (!model) return;
    m_stop = true;
    model->StopMusic();
}

// Ends the mouth motions alone and leaves m_stop untouched, so the body keeps updating.
void LAppModelProxy::StopMouthAnim() {
    if (model) model->mouthMotionManager.stopAllMotions();
}

void LAppModelProxy::PlayExpression(const std::string& expressionName, Action endFunc, Action startFunc) {
    if (model) model->SetExpression(expressionName, std::move(endFunc), std::move(startFunc));
}

void LAppModelProxy::PlayRandomExpression(Action endFunc, Action startFunc) {
    if (model) model->SetRandomExpression(std::move(endFunc), std::move(startFunc));
}

void LAppModelProxy::SetPartsOpacity(const std::string& partName, float value) {
    if (model && model->GetLive2DModelEngine()) model->GetLive2DModelEngine()->setPartsOpacity(partName, value);
}

void LAppModelProxy::ClickEvent(float x, float y) {
    // m_Obj is null until Start(), so earlier taps are dropped, as are taps on a root that is
    // inactive itself or through a parent.
    if (!m_event || !model || !m_Obj || !m_Obj->activeInHierarchy()) return;
    // Must come first: it refreshes touchPos_onPlane, which the next line reads, and otherwise the
    // previous tap's position would be used. The range 0 to 1 becomes -1 to 1 with y turned over,
    // so (0.75, 0.25) arrives as (0.5, 0.5).
    model->UpdateTouchPos_2DCamera(x, y);
    model->TapEvent(2 * model->touchPos_onPlane[0] - 1, 1 - 2 * model->touchPos_onPlane[1]);
}

// Dragging depends on m_follow and tapping on m_event, so either can be on without the other.
void LAppModelProxy::Dragging(toolkit::Vector2 pos) {
    if (m_follow && model) model->Dragging(pos);
}

void LAppModelProxy::DragEnd() {
    if (m_follow && model) model->DragEnd();
}

// A function static is built on first use, so paths can be registered even while other static
// objects are being initialised. The same holds for the registry below.
std::map<std::string, std::string>& Live2dStatic::Live2DJsonDic() {
    static std::map<std::string, std::string> dic;
    return dic;
}

std::vector<engine::Ref<LAppModelProxy>>& Live2dStatic::allWorkingSet() {
    static std::vector<engine::Ref<LAppModelProxy>> set;
    return set;
}

// A second path for the same name replaces the first. The name must be given without "(Clone)",
// because Start() strips that before looking it up.
void Live2dStatic::setJsonPath(const std::string& name, const std::string& path) { Live2DJsonDic()[name] = path; }

// Uses find() rather than the index operator so that an unknown name does not add an entry. The
// empty result means "not found" to Start().
std::string Live2dStatic::getJsonPath(const std::string& name) {
    auto it = Live2DJsonDic().find(name);
    return it == Live2DJsonDic().end() ? std::string() : it->second;
}

// Installs the sink itself, so touches are routed even if Init() was not called. A proxy already
// present is not added twice, which would make it receive each tap twice.
void Live2dStatic::AddLive2d(LAppModelProxy* model) {
    if (!model) return;
    InstallSink();
    auto& set = allWorkingSet();
    if (std::none_of(set.begin(), set.end(), [&](const auto& p) { return p.get() == model; })) set.emplace_back(model);
}

// Also sweeps out references that have become empty, so passing null does just that sweep. The
// remaining proxies keep their order.
void Live2dStatic::RemoveLive2d(LAppModelProxy* model) {
    auto& set = allWorkingSet();
    set.erase(std::remove_if(set.begin(), set.end(), [&](const auto& p) { return !p || p.get() == model; }), set.end());
}

void Live2dStatic::ClickEvent(toolkit::Vector2 pos) {
    for (LAppModelProxy* p : LiveProxies()) {
        // An earlier model's tap action may have destroyed this one.
        auto& set = allWorkingSet();
        // Compares addresses without following p, which may no longer be valid. A model registered
        // by a tap action is not in the copied list and first hears of the next tap.
        if (std::any_of(set.begin(), set.end(), [&](const auto& r) { return r.get() == p; })) p->ClickEvent(pos.x, pos.y);
    }
}

void Live2dStatic::Dragging(toolkit::Vector2 pos) {
    for (LAppModelProxy* p : LiveProxies()) p->Dragging(pos);
}

void Live2dStatic::DragEnd() {
    for (LAppModelProxy* p : LiveProxies()) p->DragEnd();
}

void Live2dStatic::Init() {
    live2d::Live2D::init();
    InstallSink();
}

// Shuts down the library alone; the paths, the registry and the sink stay in place.
void Live2dStatic::DeInit() { live2d::Live2D::dispose(); }

// Hue is in degrees. Saturation counts by size, not sign: 30 and -30 both give f = 0.7, 0 leaves
// colours as they are and 100 flattens them to grey. Lightness is meant to run from -100 (black)
// through 0 (no change) to 100 (white); beyond that the scale factors turn negative.
live2d::L2DMatrix44 L2DColorConvertUtil::CreateHslMatrix(float hue, float sat, float light) {
    using M = live2d::L2DMatrix44;
    const live2d::Vec3 grey{1, 1, 1}, cross{0, 1, -1};  // (1, 1, 1) x (1, 0, 0)
    // The angle between the grey axis (1, 1, 1) and the x axis, whose cosine is 1/√3: about 54.74
    // degrees. acos returns radians, hence the conversion.
    const float theta = static_cast<float>(std::acos(1 / std::sqrt(3.0)) * 180 / M_PI);
    float f = 1 - std::fabs(sat) / 100, l = light / 100;
    // Each operation is appended on the right, so the last one listed meets a colour first: the
    // lightening acts on the colour as given and the hue and saturation turn about the grey axis
    // that the tilt by theta brings onto x.
    M m;
    auto append = [&m](const M& op) { m = M::Multiply(m, op); };
    // Turning about the grey axis leaves greys unchanged, while a hue of 120 moves each primary
    // onto another one.
    append(M::Rotation(grey, hue));
    append(M::Rotation(cross, -theta));
    // With grey lying on x, the factor 1 keeps a colour's grey part and f shrinks its distance
    // from grey on the other two axes. The two tilts around this line must stay a matched pair, or
    // greys would pick up a tint.
    append(M::Scaling(1, f, f));
    append(M::Rotation(cross, theta));
    // Scales the distance to white: at light = 50 a channel of 0.2 becomes (0.2 - 1) * 0.5 + 1 =
    // 0.6. The other branch scales towards black, so at -50 the same 0.2 becomes 0.1, and at 0 it
    // multiplies by 1.
    if (l > 0) {
        append(M::Translation(1, 1, 1));
        append(M::Scaling(1 - l, 1 - l, 1 - l));
        append(M::Translation(-1, -1, -1));
    } else {
        append(M::Scaling(1 + l, 1 + l, 1 + l));
    }
    return m;
}

void LAppModelProxy::Bind(engine::TypeBuilder<LAppModelProxy>& b) {
    // Two empty values for the two closing action parameters of the play methods. In those methods
    // the end action comes before the start action, and swapping them would still compile because
    // both have the same type.
    const std::vector<engine::Variant> noActions{engine::Variant(), engine::Variant()};
    b.Base<engine::Component>()
        .AsComponent()
        .Method("Destroy", [](LAppModelProxy& p) { p.Destroy(); })
        .Method("TouchOpen", [](LAppModelProxy& p, bool v) { p.TouchOpen(v); })
        .Method("TouchFollow", [](LAppModelProxy& p, bool v) { p.TouchFollow(v); })
        .Method("CustomSetParamsOpen", [](LAppModelProxy& p, Action f) { p.CustomSetParamsOpen(std::move(f)); })
        .Method("AutoBreath", [](LAppModelProxy& p, bool v) { p.AutoBreath(v); })
        .Method("AccelerationOpen", [](LAppModelProxy& p, bool v) { p.AccelerationOpen(v); })
        .Method("AutoBlinkEyes", [](LAppModelProxy& p, bool v) { p.AutoBlinkEyes(v); })
        .Method("SetAnimationStartCallback", [](LAppModelProxy& p, LAppModel::MotionCallback f) { p.SetAnimationStartCallback(std::move(f)); })
        .Method("SetAnimationEndCallback", [](LAppModelProxy& p, LAppModel::GroupCallback f) { p.SetAnimationEndCallback(std::move(f)); })
        .Method("SetExpressionStartCallback", [](LAppModelProxy& p, LAppModel::NameCallback f) { p.SetExpressionStartCallback(std::move(f)); })
        .Method("SetExpressionEndCallback", [](LAppModelProxy& p, LAppModel::NameCallback f) { p.SetExpressionEndCallback(std::move(f)); })
        .Method("SetMouthMoveStartCallback", [](LAppModelProxy& p, LAppModel::MotionCallback f) { p.SetMouthMoveStartCallback(std::move(f)); })
        .Method("SetMouthMoveEndCallback", [](LAppModelProxy& p, LAppModel::GroupCallback f) { p.SetMouthMoveEndCallback(std::move(f)); })
        .Method("SetClickCallback", [](LAppModelProxy& p, std::string area, Action f) { p.SetClickCallback(area, std::move(f)); })
        .Method("PlayAnimation", [](LAppModelProxy& p, std::string g, int32_t no, int32_t prio, Action end, Action start) {
            return p.PlayAnimation(g, no, prio, std::move(end), std::move(start)); }, noActions)
        .Method("PlayMouthAnim", [](LAppModelProxy& p, std::string g, int32_t no, int32_t prio, Action end, Action start) {
            return p.PlayMouthAnim(g, no, prio, std::move(end), std::move(start)); }, noActions)
        .Method("StopAnimation", [](LAppModelProxy& p) { p.StopAnimation(); })
        .Method("StopMouthAnim", [](LAppModelProxy& p) { p.StopMouthAnim(); })
        .Method("PlayExpression", [](LAppModelProxy& p, std::string name, Action end, Action start) {
            p.PlayExpression(name, std::move(end), std::move(start)); }, noActions)
        .Method("PlayRandomExpression", [](LAppModelProxy& p, Action end, Action start) { p.PlayRandomExpression(std::move(end), std::move(start)); }, noActions)
        .Method("SetPartsOpacity", [](LAppModelProxy& p, std::string part, float v) { p.SetPartsOpacity(part, v); })
        .Method("ClickEvent", [](LAppModelProxy& p, float x, float y) { p.ClickEvent(x, y); })
        .Method("Dragging", [](LAppModelProxy& p, toolkit::Vector2 pos) { p.Dragging(pos); })
        .Method("DragEnd", [](LAppModelProxy& p) { p.DragEnd(); })
        .Method("GetModel", [](LAppModelProxy& p) { return p.GetModel(); });
}

void Live2dStatic::Bind(engine::TypeBuilder<Live2dStatic>& b) {
    b.StaticMethod("setJsonPath", [](std::string name, std::string path) { Live2dStatic::setJsonPath(name, path); })
        .StaticMethod("getJsonPath", [](std::string name) { return Live2dStatic::getJsonPath(name); })
        .StaticMethod("AddLive2d", [](LAppModelProxy* p) { Live2dStatic::AddLive2d(p); })
        .StaticMethod("RemoveLive2d", [](LAppModelProxy* p) { Live2dStatic::RemoveLive2d(p); })
        .StaticMethod("ClickEvent", [](toolkit::Vector2 pos) { Live2dStatic::ClickEvent(pos); })
        .StaticMethod("Dragging", [](toolkit::Vector2 pos) { Live2dStatic::Dragging(pos); })
        .StaticMethod("DragEnd", [] { Live2dStatic::DragEnd(); })
        .StaticMethod("Init", [] { Live2dStatic::Init(); })
        .StaticMethod("DeInit", [] { Live2dStatic::DeInit(); });
}

void L2DColorConvertUtil::Bind(engine::TypeBuilder<L2DColorConvertUtil>& b) {
    // The scripts get the sixteen numbers, column by column.
    b.StaticMethod("CreateHslMatrix", [](float hue, float sat, float light) {
        auto m = L2DColorConvertUtil::CreateHslMatrix(hue, sat, light);
        // Copies the numbers into a vector, since m is local and ends with the call.
        return std::vector<float>(m.tr.begin(), m.tr.end());
    });
}

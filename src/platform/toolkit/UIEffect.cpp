/*
 * Gives an effect its own material copy and, before each render, fills it with the clip data of
 * the panels around it. Awake makes the copy while the application is playing, builds the shader
 * property names and registers WillRender with the renderer; OnDestroy removes that registration.
 * WillRender first spends the re-registrations that OnEnable grants, then walks from the own panel
 * up through its parents and writes one clip level per clipping panel. The property names are
 * shared by every effect, the material values are not.
 */
#include "platform/toolkit/UIEffect.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Console.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/AnyObject.h"
#include "platform/toolkit/UIPanel.h"

namespace toolkit {

std::array<std::string, UIEffect::kMaxClipLevels> UIEffect::ClipRange;
std::array<std::string, UIEffect::kMaxClipLevels> UIEffect::ClipArgs;
std::string UIEffect::TransMatrix;

namespace {

// Brings an angle difference into -180 to 180, so 350 becomes -10 and a panel turned slightly
// backwards is not taken for one turned almost fully round.
float WrapAngle(float degrees) {
    float a = std::fmod(degrees, 360.f);
    if (a > 180.f) a -= 360.f;
    if (a < -180.f) a += 360.f;
    return a;
}

engine::Material::Matrix ToMaterial(const Matrix4& m) { return m.m; }

}  // namespace

UIEffect::UIEffect() = default;
UIEffect::~UIEffect() = default;

engine::Renderer* UIEffect::renderer() const { return GetComponent<engine::Renderer>(); }

// Before the copy exists this is the renderer's shared material, or null without a renderer.
engine::Object* UIEffect::material() const {
    if (mMat_) return mMat_.get();
    engine::Renderer* r = renderer();
    return r ? r->sharedMaterial() : nullptr;
}

void UIEffect::set_material(engine::Object* m) {
    // Null or an object that is not a material leaves the current copy in place.
    auto* source = dynamic_cast<engine::Material*>(m);
    if (!source) return;
    // A copy of its own for every effect, so effects sharing a template's material keep their own
    // clip values.
    std::unique_ptr<engine::Material> copy = engine::Material::CopyOf(*source);
    // Queue 3000 and the name Glow give "[Effect]3000Glow". The source is last read here, before
    // the old copy is released, so the current copy may itself be passed in.
    copy->set_name("[Effect]" + std::to_string(source->renderQueue()) + source->name());
    mMat_ = std::move(copy);
    if (engine::Renderer* r = renderer()) r->set_sharedMaterial(mMat_.get());
}

engine::Object* UIEffect::mainTexture() const {
    auto* m = dynamic_cast<engine::Material*>(material());
    return m ? m->GetTexture("_MainTex") : nullptr;
}

void UIEffect::set_mainTexture(engine::Object*) { throw std::logic_error("UIEffect: setting mainTexture is not implemented"); }

std::string UIEffect::shader() const {
    auto* m = dynamic_cast<engine::Material*>(material());
    return m && m->shader() ? m->shader()->name() : std::string();
}

void UIEffect::set_shader(const std::string&) { throw std::logic_error("UIEffect: setting shader is not implemented"); }

void UIEffect::Awake() {
    // Outside play no copy is made here, and WillRender then stops before it writes any clip
    // values.
    if (engine::Application::isPlaying() && !mMat_) {
        if (engine::Renderer* r = renderer()) set_material(r->sharedMaterial());
    }
    for (int i = 0; i < kMaxClipLevels; ++i) {
        ClipRange[static_cast<std::size_t>(i)] = "_ClipRange" + std::to_string(i);
        ClipArgs[static_cast<std::size_t>(i)] = "_ClipArgs" + std::to_string(i);
    }
    TransMatrix = "_TransMatrix";
    if (engine::Renderer* r = renderer()) r->OnWillRender(*this, [this] { WillRender(); });
}

void UIEffect::OnEnable() { count = 2; }

void UIEffect::OnDestroy() {
    if (engine::Renderer* r = renderer()) r->StopWillRender(*this);
    UIWidget::OnDestroy();
}

void UIEffect::WillRender() {
    UIPanel* own = panel();
    // A render without a panel does not use up the count, so both re-registrations wait until
    // there is one.
    if (count > 0 && own) {
        own->RemoveWidget(*this);
        own->AddWidget(*this);
        --count;
    }
    if (!mMat_ || !own) return;
    const Vector3 ownPosition = WorldPosition(own->transform());
    const Vector3 ownAngles = WorldEulerAngles(own->transform());
    int level = 0;
    for (UIPanel* p = own; p; p = p->parentPanel()) {
        if (!p->hasClipping()) continue;
        Vector4 range = p->drawCallClipRange();
        const Vector2 soft = p->clipSoftness();
        float angle = 0;
        if (p != own) {
            // The own panel's origin in p's frame; subtracting it restates the clip centre
            // relative to that origin. A centre at x 100 with the own panel at 30 becomes 70.
            const Vector3 q = WorldToLocal(p->transform()).MultiplyPoint(ownPosition);
            range.x -= q.x;
            range.y -= q.y;
            const Vector3 a = WorldEulerAngles(p->transform()) - ownAngles;
            const Vector3 rel{WrapAngle(a.x), WrapAngle(a.y), WrapAngle(a.z)};
            if (std::fabs(rel.x) > 0.001f || std::fabs(rel.y) > 0.001f)
                engine::Console::Write(engine::LogType::Warning, "Panel can only be clipped properly if X and Y rotation is left at 0");
            angle = rel.z;
        }
        mMat_->SetMatrix(TransMatrix, ToMaterial(WorldToLocal(own->transform()) * LocalToWorld(transform())));
        if (level < kMaxClipLevels) {
            const float hx = range.z, hy = range.w;
            // A half width of 200 with softness 4 gives 50.
            const float sharpX = soft.x > 0 ? hx / soft.x : 1000.f;
            const float sharpY = soft.y > 0 ? hy / soft.y : 1000.f;
            const float rad = -angle * std::numbers::pi_v<float> / 180.f;
            const auto i = static_cast<std::size_t>(level);
            // Centre 50 and half width 100 give offset -0.5 and scale 0.01, so x = 150, the right
            // edge, maps to 1.
            mMat_->SetVector(ClipRange[i], {-range.x / hx, -range.y / hy, 1.f / hx, 1.f / hy});
            mMat_->SetVector(ClipArgs[i], {sharpX, sharpY, std::sin(rad), std::cos(rad)});
            // Only clipping panels use up a level; the others were skipped above.
            ++level;
        }
    }
}

// Templates place it; the scripts do not reach it.
void UIEffect::Bind(engine::TypeBuilder<UIEffect>& b) { b.Hidden().Base<UIWidget>().AsComponent(); }

}  // namespace toolkit

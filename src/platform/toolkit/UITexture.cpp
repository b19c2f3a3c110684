/*
 * Finds the texture and material to show, preferring those set directly over assets named by
 * bundle paths. The bundle lookups happen lazily in the getters, through hooks shared by all
 * instances, and mainTexture may go through material and so trigger its lookup.
 */
#include "platform/toolkit/UITexture.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Material.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/AnyObject.h"

namespace toolkit {

namespace {
UITexture::BundleAssets& Hooks() {
    static UITexture::BundleAssets hooks;
    return hooks;
}
}  // namespace

// Replaces both hooks for every instance; each use tests for an empty function first, because
// calling one would throw.
void UITexture::SetBundleAssets(BundleAssets hooks) { Hooks() = std::move(hooks); }

engine::Object* UITexture::material() const {
    if (material_) return material_.get();
    if (mMatPath.empty()) return nullptr;
    // Only a successful lookup is remembered: while the asset is not found, each call asks again,
    // so a bundle loaded later is still picked up.
    if (!bundleMaterial_ && Hooks().getAsset) {
        bundleMaterial_ = engine::Ref<engine::Object>(Hooks().getAsset(mMatPath));
        auto* mat = dynamic_cast<engine::Material*>(bundleMaterial_.get());
        // A material that already has a main texture keeps its textures. The filling happens only
        // right after a lookup, not on each call.
        if (mat && !mat->GetTexture("_MainTex")) {
            // Property names and texture paths pair up; extra entries of the longer list are ignored.
            const std::size_t n = std::min(mTexProps.size(), mTexPaths.size());
            for (std::size_t i = 0; i < n; ++i) mat->SetTexture(mTexProps[i], Hooks().getAsset(mTexPaths[i]));
        }
    }
    return bundleMaterial_.get();
}

void UITexture::set_material(engine::Object* m) {
    material_ = engine::Ref<engine::Object>(m);
    MarkAsChanged();
}

engine::Object* UITexture::mainTexture() const {
    if (texture_) return texture_.get();
    // With a material path set, the texture paths belong to that material, so the first one is not
    // used directly.
    if (mMatPath.empty() && !mTexPaths.empty()) return Hooks().getAsset ? Hooks().getAsset(mTexPaths.front()) : nullptr;
    // Calling material() first matters: it may be what assigns "_MainTex" from the texture paths.
    auto* mat = dynamic_cast<engine::Material*>(material());
    return mat ? mat->GetTexture("_MainTex") : nullptr;
}

void UITexture::set_mainTexture(engine::Object* t) {
    texture_ = engine::Ref<engine::Object>(t);
    MarkAsChanged();
}

void UITexture::set_shader(const std::string& s) {
    shader_ = s;
    MarkAsChanged();
}

void UITexture::Awake() {
    // Only paths already set when the widget wakes are handled; ones assigned later are not
    // unloaded here.
    if (!engine::Application::isPlaying() || !Hooks().unloadBundle) return;
    if (!mMatPath.empty()) Hooks().unloadBundle(mMatPath);
    for (const std::string& path : mTexPaths) Hooks().unloadBundle(path);
}

void UITexture::Bind(engine::TypeBuilder<UITexture>& b) {
    b.Base<UIWidget>()
        .AsComponent()
        .Property("mainTexture", [](UITexture& t) { return AnyObjectValue(t.mainTexture()); },
                  [](UITexture& t, engine::Variant v) { t.set_mainTexture(AnyObject(v)); })
        .Property("material", [](UITexture& t) { return AnyObjectValue(t.material()); },
                  [](UITexture& t, engine::Variant v) { t.set_material(AnyObject(v)); })
        .Property("shader", &UITexture::shader, [](UITexture& t, std::string s) { t.set_shader(s); })
        .Property("uvRect", &UITexture::uvRect)
        .Property("fillAmount", &UITexture::fillAmount, &UITexture::set_fillAmount)
        .Property("mManualRelation", &UITexture::mManualRelation)
        .Property("mMatPath", &UITexture::mMatPath)
        .Property("mTexProps", &UITexture::mTexProps)
        .Property("mTexPaths", &UITexture::mTexPaths);
}

}  // namespace toolkit

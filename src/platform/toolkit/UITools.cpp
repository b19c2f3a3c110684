/*
 * Offers static helpers for sounds, dynamic fonts and changes of parent. Playing a sound records a
 * request with the shared player. Registered fonts are kept in one registry that also owns the
 * subscription to texture rebuilds, so that a rebuild reported by a Font reaches the matching
 * UIFont until the registry is cleared.
 */
#include "platform/toolkit/UITools.h"

#include <optional>

#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Font.h"
#include "platform/toolkit/UIRect.h"

namespace toolkit {

bool UITools::soundIsEnable = true;

namespace {

struct FontRegistry {
    std::vector<engine::Ref<UIFont>> fonts;
    Delegate<Font*>::Token subscription = 0;
};

// The optional is filled exactly while the rebuild subscription exists: registering the first font
// creates both, and ClearDynamicFont ends both.
std::optional<FontRegistry>& Registry() {
    static std::optional<FontRegistry> registry;
    return registry;
}

}  // namespace

UISoundPlayer& UISoundPlayer::Instance() {
    static UISoundPlayer player;
    return player;
}

UISoundPlayer* UITools::PlaySound(const std::string& clip, float volume, float pitch) {
    // Null tells the caller that nothing was recorded, because sound is off or the name is empty.
    if (!soundIsEnable || clip.empty()) return nullptr;
    UISoundPlayer& player = UISoundPlayer::Instance();
    player.Record({clip, volume, pitch, engine::Time::realtimeSinceStartup()});
    return &player;
}

UISoundPlayer* UITools::PlaySound(const engine::Object* clip, float volume, float pitch) {
    // Only the object's name is used, so it must still be alive to be read; the string overload
    // then applies the sound switch.
    if (!clip || !clip->IsAlive()) return nullptr;
    return PlaySound(clip->name(), volume, pitch);
}

void UITools::RegisterDynamicFont(UIFont* font) {
    if (!engine::Application::isPlaying() || !font) return;
    auto& registry = Registry();
    // Subscribing only on creation keeps one rebuild from being handled several times.
    if (!registry) {
        registry.emplace();
        registry->subscription = Font::textureRebuilt().Add([](Font* f) { OnFontChanged(f); });
    }
    // A font registered twice is kept once.
    for (const auto& f : registry->fonts) {
        if (f.get() == font) return;
    }
    registry->fonts.emplace_back(font);
}

void UITools::OnFontChanged(Font* font) {
    auto& registry = Registry();
    if (!registry || !font || font->fontNames.empty()) return;
    const std::string& name = font->fontNames.front();
    for (const auto& f : registry->fonts) {
        if (!f || !f->isDynamic()) continue;
        const Font* wrapped = f->dynamicFont();
        // Fonts are matched by their first name, not by identity, and the search ends at the first
        // match, so one UIFont is marked per call.
        if (!wrapped->fontNames.empty() && wrapped->fontNames.front() == name) {
            f->MarkAsChanged();
            return;
        }
    }
}

void UITools::ClearDynamicFont() {
    auto& registry = Registry();
    if (!registry || registry->fonts.empty()) return;
    // The token lives in the registry, so it has to be used before the reset destroys it.
    Font::textureRebuilt().Remove(registry->subscription);
    registry.reset();
}

std::vector<UIFont*> UITools::registeredFonts() {
    std::vector<UIFont*> out;
    if (const auto& registry = Registry()) {
        for (const auto& f : registry->fonts) {
            if (f) out.push_back(f.get());
        }
    }
    return out;
}

void UITools::MarkParentAsChanged(engine::GameObject& go) {
    // Passing true takes in inactive objects too, so their cached relations are not out of date
    // when they are activated later.
    for (UIRect* r : go.GetComponentsInChildren<UIRect>(true)) r->ParentHasChanged();
}

// For scripts PlaySound returns whether a sound was recorded instead of the player, and volume and
// pitch default to 1.
void UITools::Bind(engine::TypeBuilder<UITools>& b) {
    b.StaticProperty("soundIsEnable", &UITools::soundIsEnable)
        .StaticMethod("PlaySound", [](std::string clip, float volume, float pitch) { return UITools::PlaySound(clip, volume, pitch) != nullptr; },
                      {engine::Variant(1.0), engine::Variant(1.0)})
        .StaticMethod("RegisterDynamicFont", [](UIFont* f) { UITools::RegisterDynamicFont(f); })
        .StaticMethod("OnFontChanged", [](Font* f) { UITools::OnFontChanged(f); })
        .StaticMethod("ClearDynamicFont", [] { UITools::ClearDynamicFont(); })
        .StaticMethod("MarkParentAsChanged", [](engine::GameObject* go) {
            // The helper takes a reference, so a null object from a script is ignored here.
            if (go) UITools::MarkParentAsChanged(*go);
        });
}

}  // namespace toolkit

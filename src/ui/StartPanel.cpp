/*
 * Runs the start screen as two timed phases driven by Update. Start stamps the clock and fits the
 * background to the screen; isShowHealth then tells which phase is running, and startTime is when
 * it began. OnDestroy gives back the notice image.
 */
#include "ui/StartPanel.h"

#include <cmath>

#include "content/ResManager.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/Util.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UITexture.h"

using Com::Vossa::Framework::GameHost;
using Com::Vossa::Framework::ManagerLookup;
using Com::Vossa::Framework::Manager::ResManager;
using Com::Vossa::Framework::Utils::Util;

namespace {
float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
}  // namespace

void StartPanel::Start() {
    healthTexture = nullptr;
    isShowHealth = false;
    startTime = Now();
    toolkit::UITexture* bg = texBg.Get(*this);
    if (!GameHost::Get().IPadBg() || !bg) return;
    const float s = Util::GetScreenScale();
    // Guards the division below.
    if (s <= 0) return;
    if (Util::IsLowHWRate()) {
        // Rounded up so no fraction of a pixel is lost: with s = 0.75 a width of 1001 gives
        // 1334.67 and becomes 1335.
        bg->set_width(static_cast<int>(std::ceil(bg->width() / s)));
    } else if (Util::IsHighHWRate()) {
        bg->set_height(static_cast<int>(std::ceil(bg->height() * s)));
    }
}

void StartPanel::Update() {
    const float now = Now();
    if (!isShowHealth) {
        if (now - startTime < logoTime) return;
        auto* res = ManagerLookup::Find<ResManager>();
        // The phase doesn't change without a resource manager, so the next frame tries again.
        if (!res) return;
        engine::Texture2D* tex = res->LoadTexture(healthImage);
        if (toolkit::UITexture* bg = texBg.Get(*this)) bg->set_mainTexture(tex);
        healthTexture = tex;
        isShowHealth = true;
        // The notice's time counts from its own appearance, not from Start.
        startTime = now;
        return;
    }
    // Stays true once reached, so the flag is set again on each later frame.
    if (now - startTime >= healthTime)
        GameHost::Get().SetLogoShowEnd(true);
}

void StartPanel::OnDestroy() {
    // Null when the notice never came up or its load gave nothing; then there is nothing to
    // unload.
    if (!healthTexture) return;
    if (auto* res = ManagerLookup::Find<ResManager>()) res->UnLoadAsset(healthImage);
}

void StartPanel::Bind(engine::TypeBuilder<StartPanel>& b) {
    b.Hidden()
        .Base<engine::Component>()
        .AsComponent()
        .Property("healthImage", &StartPanel::healthImage)
        .Property("logoTime", &StartPanel::logoTime)
        .Property("healthTime", &StartPanel::healthTime);
    toolkit::BindLink(b, "texBg", &StartPanel::texBg);
}

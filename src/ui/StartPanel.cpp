#include "ui/StartPanel.h"

#include <cmath>

#include "content/ResManager.h"
#include "app/GameManager.h"
#include "core/Util.h"
#include "app/ioo.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UITexture.h"

using Com::Vossa::Framework::Utils::ioo;
using Com::Vossa::Framework::Utils::Util;

namespace {
float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
}  // namespace

void StartPanel::Start() {
    healthTexture = nullptr;
    isShowHealth = false;
    startTime = Now();
    auto* gm = ioo::gameManager();
    toolkit::UITexture* bg = texBg.Get(*this);
    if (!gm || !gm->iPadBg || !bg) return;
    const float s = Util::GetScreenScale();
    if (s <= 0) return;
    if (Util::IsLowHWRate()) {
        bg->set_width(static_cast<int>(std::ceil(bg->width() / s)));
    } else if (Util::IsHighHWRate()) {
        bg->set_height(static_cast<int>(std::ceil(bg->height() * s)));
    }
}

void StartPanel::Update() {
    const float now = Now();
    if (!isShowHealth) {
        if (now - startTime < logoTime) return;
        auto* res = ioo::resManager();
        if (!res) return;
        engine::Texture2D* tex = res->LoadTexture(healthImage);
        if (toolkit::UITexture* bg = texBg.Get(*this)) bg->set_mainTexture(tex);
        healthTexture = tex;
        isShowHealth = true;
        startTime = now;
        return;
    }
    if (now - startTime >= healthTime)
        if (auto* gm = ioo::gameManager()) gm->LogoShowEnd = true;
}

void StartPanel::OnDestroy() {
    if (!healthTexture) return;
    if (auto* res = ioo::resManager()) res->UnLoadAsset(healthImage);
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

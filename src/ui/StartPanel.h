#pragma once
// The start screen: the logo, then the health notice, each for a fixed real time; then
// GameManager::LogoShowEnd tells the scripts the start screen may go. Not visible to the scripts.
#include <string>

#include "platform/engine/Component.h"
#include "platform/toolkit/SceneLink.h"

namespace toolkit {
class UITexture;
}
namespace engine {
class Texture2D;
template <class T>
class TypeBuilder;
}

class StartPanel : public engine::Component {
public:
    toolkit::SceneLink<toolkit::UITexture> texBg;
    std::string healthImage = "Imgs/login/back_login_health.png";
    float logoTime = 2;
    float healthTime = 2;
    float startTime = 0;
    bool isShowHealth = false;
    engine::Ref<engine::Texture2D> healthTexture;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<StartPanel>& b);
};

#pragma once
// The download screen's welcome video: the built-in "common/video/WelcomeWhenZip.mp4" played into a
// render texture shown by the "renderTexture" texture widget, with a skip button ("btnSkip", stops
// 0.3 s after the press) and a stop button ("btnStop", stops on a second press within 1 s). The
// screen learns through hideCallBack that the video is over; it runs once for each time the video
// is played, whether the video ended, was skipped or stopped, or all of these.
#include <memory>
#include <string>

#include "core/Callbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/VideoPlayer.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class UIButton;
class UITexture;
}  // namespace toolkit

class VideoPlayerCtrl : public engine::Component {
public:
    static std::string STR_ZIP_MP4_NAME;
    engine::Ref<engine::RenderTexture> renderTexture;
    engine::Ref<toolkit::UITexture> uiTexture;
    engine::Ref<toolkit::UIButton> btnSkip;
    engine::Ref<toolkit::UIButton> btnStop;
    engine::Ref<engine::VideoPlayer> vp;
    Com::Vossa::Framework::Callback hideCallBack;
    float lastClickTime = -2;

    void Init();
    void InitVp();
    void PlayVideo();
    void ShowVideo();
    void HideVideo();
    void StopVideo();
    void StopVideo(engine::GameObject* go);
    void CancleOnInput(engine::GameObject* go);
    void EndReached(engine::VideoPlayer* player);

    // What the player streams: the built-in folder + "/common/video/" + the name + ".mp4".
    static std::string VideoUrl();

    static void Bind(engine::TypeBuilder<VideoPlayerCtrl>& b);

private:
    void Finished();
    void SetControlsActive(bool on);

    std::unique_ptr<engine::RenderTexture> ownTexture_;  // when the template gave none
    bool endHooked_ = false;
    bool finished_ = false;  // the hide callback ran for this showing
};

/*
 * Plays one video from the built-in folder into a texture and reports its end through
 * hideCallBack. Init must run before PlayVideo, since it finds the widgets, sets up the player and
 * hooks its end event. Natural end, skip and stop all arrive at Finished, where finished_ lets the
 * callback through once until PlayVideo clears it.
 */
#include "ui/VideoPlayerCtrl.h"

#include "core/Debugger.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIEventListener.h"
#include "platform/toolkit/UITexture.h"

std::string VideoPlayerCtrl::STR_ZIP_MP4_NAME = "WelcomeWhenZip";

namespace {

template <class T>
T* ChildComponent(engine::GameObject& root, const char* path) {
    engine::GameObject* go = root.FindChild(path);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject().SetActive(on);
}

engine::Routine StopLater(VideoPlayerCtrl* ctrl) {
    co_await engine::WaitForSeconds{0.3};
    ctrl->StopVideo();
}

}  // namespace

std::string VideoPlayerCtrl::VideoUrl() {
    // Trailing slashes are dropped below so that the join has exactly one: "/data//" gives
    // "/data/common/video/WelcomeWhenZip.mp4".
    std::string folder = engine::Application::streamingAssetsPath();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/common/video/" + STR_ZIP_MP4_NAME + ".mp4";
}

void VideoPlayerCtrl::Init() {
    btnSkip = ChildComponent<toolkit::UIButton>(gameObject(), "btnSkip");
    btnStop = ChildComponent<toolkit::UIButton>(gameObject(), "btnStop");
    if (btnSkip) toolkit::UIEventListener::Get(btnSkip->gameObject())->onClick.Set([this](engine::GameObject* go) { StopVideo(go); });
    if (btnStop) toolkit::UIEventListener::Get(btnStop->gameObject())->onClick.Set([this](engine::GameObject* go) { CancleOnInput(go); });
    InitVp();
}

void VideoPlayerCtrl::InitVp() {
    uiTexture = ChildComponent<toolkit::UITexture>(gameObject(), "renderTexture");
    vp = GetComponent<engine::VideoPlayer>();
    if (!vp) vp = gameObject().AddComponent<engine::VideoPlayer>();
    if (toolkit::UICamera* cam = toolkit::UICamera::eventHandler()) vp->targetCamera = cam->GetComponent<engine::Camera>();
    // A texture is made only when none was assigned. renderTexture merely refers to it, while
    // ownTexture_ owns it and keeps it alive as long as this component; a second Init finds it set
    // and makes no other.
    if (!renderTexture) {
        ownTexture_ = std::make_unique<engine::RenderTexture>(1280, 720);
        renderTexture = ownTexture_.get();
    }
    vp->source = engine::VideoPlayer::Source::Url;
    vp->url = VideoUrl();
    vp->renderMode = engine::VideoPlayer::RenderMode::RenderTexture;
    vp->targetTexture = renderTexture.get();
    // Init can run more than once on the same player, and each push_back would add one more end
    // handler.
    if (!endHooked_) {
        endHooked_ = true;
        vp->loopPointReached.push_back([this](engine::VideoPlayer& p) { EndReached(&p); });
    }
    if (uiTexture) uiTexture->set_mainTexture(renderTexture.get());
}

void VideoPlayerCtrl::PlayVideo() {
    ShowVideo();
    finished_ = false;
    if (vp) vp->Play();
}

void VideoPlayerCtrl::SetControlsActive(bool on) {
    SetActive(btnSkip.get(), on);
    SetActive(btnStop.get(), on);
    SetActive(uiTexture.get(), on);
}

void VideoPlayerCtrl::ShowVideo() {
    gameObject().SetActive(true);
    SetControlsActive(true);
}

void VideoPlayerCtrl::HideVideo() { SetControlsActive(false); }

void VideoPlayerCtrl::Finished() {
    if (finished_) return;
    // Set before the callback runs, so a call to Finished from inside the callback returns at
    // once.
    finished_ = true;
    if (hideCallBack) hideCallBack();
}

void VideoPlayerCtrl::StopVideo() {
    if (vp) vp->Stop();
    HideVideo();
    Finished();
}

void VideoPlayerCtrl::StopVideo(engine::GameObject*) { StartRoutine(StopLater(this)); }

void VideoPlayerCtrl::CancleOnInput(engine::GameObject*) {
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    // lastClickTime starts at -2, so a first press at 0.5 s is 2.5 s later and does not count. A
    // next press at 1.2 s is 0.7 s later and stops the video.
    const bool second = now - lastClickTime < 1;
    lastClickTime = now;
    if (second) StopVideo();
}

void VideoPlayerCtrl::EndReached(engine::VideoPlayer*) { Finished(); }

void VideoPlayerCtrl::Bind(engine::TypeBuilder<VideoPlayerCtrl>& b) {
    b.Base<engine::Component>().AsComponent();
}

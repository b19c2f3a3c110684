#pragma once
// The download screen, at the root of the "Prefabs/ZipSceneCtrl" template: the old-style progress
// bar alone, or the full screen with the welcome video, then a comic and a carousel of four
// character cards, a help button and its own progress bar. The pack flows push their progress into
// both bars and both tips at once, so whichever shows is current.
#include <cstdint>
#include <map>
#include <string>

#include "content/ZipPackUi.h"
#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class UIButton;
class UICenterOnChild;
class UILabel;
class UISlider;
}  // namespace toolkit

class UILoopScrollView;
class VideoPlayerCtrl;
class ZipPlayerCtrl;
class ZipSceneDataCtrl;
class ZipSceneMangaCtrl;

class ZipSceneCtrl : public engine::Component, public Com::Vossa::Framework::IZipScreen {
public:
    static constexpr int CONST_DEPTH = 100;
    static constexpr int MAX_ROLE_INDEX_NUM = 4;
    static constexpr const char* kTitleMusic = "music/01_Title.mp3";

    engine::Ref<ZipSceneDataCtrl> dataCtrl;
    engine::Ref<VideoPlayerCtrl> videoPlayerCtrl;
    engine::Ref<engine::GameObject> zipGamePanel;
    engine::Ref<toolkit::UIButton> btnVideo, btnPrevious, btnNext, btnHelp, btnClickFme;
    engine::Ref<UILoopScrollView> loopScrollView;
    engine::Ref<toolkit::UICenterOnChild> centerOnChild;
    engine::Ref<toolkit::UISlider> sliderUpdate;
    engine::Ref<toolkit::UILabel> lblTip;
    engine::Ref<ZipSceneMangaCtrl> mangaCtrl;
    engine::Ref<toolkit::UILabel> lblMangaTip;
    engine::Ref<engine::GameObject> topPanelOldVersion;
    engine::Ref<toolkit::UISlider> sliderUpdateOld;
    engine::Ref<toolkit::UILabel> lblTipOld;
    engine::Ref<engine::Transform> texBg;

    bool isOldVersion = false;
    static bool isHideVideo;
    bool isOnlyPlayVideo = false;
    int cur_depth = 0;
    int randomOffset = 0;
    std::map<int, engine::Ref<ZipPlayerCtrl>> zipPlayerDic;
    int curPlayerIndex = 0;
    bool toInit = false;
    bool toPlayNoVideo = false;
    // The carousel's card template, for a list that the template gave none (a resource path).
    std::string cardTemplate;
    std::string update_downloadzip_tips;
    std::string update_unzip_tips;

    void Init();
    void SetDepth(int dept, engine::GameObject* obj);
    void HideVideo();
    void Play(bool tmpIsOldVersion) override;
    void PlayNoVideo(bool tmpIsOldVersion);
    void PlayOnlyVideo();
    void SetOldVersion(bool tmpIsOldVersion);
    void DestroyManual() override;
    void refreshDownloadUpdateView(float progress, std::int64_t kilobytesLeft, float megabytesPerSecond) override;
    void refreshDownloadUpdateView(float progress, float kbToDownload, float downloadSpd);
    void refreshUpdateView(float progress, int type) override;
    void refreshHotUpdateView(float progress, const std::string& conent);
    void SetEdgeCover(bool enabled);
    void SetCameraAdaptOffset(bool enabled);

    // Role index (0..3) of the card at carousel position i.
    int GetRandomIndex(int i) const;
    // The comic has shown its last page: the carousel takes over.
    void OnMangaEnd();
    // Plays the centred card's next row.
    void PlayerPlay();
    void OnCenter(engine::GameObject* centred);
    void OnCarouselPrevious();
    void OnCarouselNext();
    void OnHelpBtnClick();
    void OnVideoEnd();
    void OnVideoBtnClick();
    // The progress last handed to both bars (the bars themselves hold it clamped).
    float shownProgress() const { return shownProgress_; }
    // The row index PlayerPlay would play for card (after the card's last row).
    int NextRowIndex(const ZipPlayerCtrl& card) const;

    void Update() override;
    void OnApplicationPause(bool) {}

    static void Bind(engine::TypeBuilder<ZipSceneCtrl>& b);

private:
    void BindParts();
    void ShowGamePanel();
    void PlayVideoFirst();
    void BackToManga(bool lastPage);
    void BindCard(engine::GameObject* card, int position);
    void SetTips(const std::string& text, float progress);
    std::string ReadText(const std::string& key) const;
    ZipPlayerCtrl* Card(int position) const;

    float shownProgress_ = 0;
};

#pragma once
// The download screen's comic: pages shown one after another through the comic's animator, each
// page's show state followed by its hide state, which leads to the next page's show state (or, past
// the last page, to the end of the comic, when the screen starts its carousel). The previous and
// next buttons turn pages while the comic's object is active.
//
// The animator's events reach the components of the comic's object: the comic takes its own
// (OnHideAnimationFinished, OnShowAnimationFinished) and hands the page events (OnAnimationPlayBGM,
// OnAnimationEventPlayAudio, OnAnimationFinished) to the page whose state is playing. A page's clips
// are resource names, loaded when played.
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Animator;
class AudioSource;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class UIButton;
}  // namespace toolkit

class ZipSceneCtrl;
class ZipSceneMangaCtrl;

class ZipSceneSingleManga : public engine::Component {
public:
    engine::Ref<ZipSceneMangaCtrl> mangaCtrl;
    std::string mangaPrefix;
    std::vector<std::string> audios;
    std::string bgmClip;

    std::string GetShowAnimationName() const { return mangaPrefix + "Show"; }
    std::string GetHideAnimationName() const { return mangaPrefix + "Hide"; }
    void Init(ZipSceneMangaCtrl* inputMangaCtrl) { mangaCtrl = inputMangaCtrl; }
    void OnAnimationPlayBGM(const std::string& path);
    void OnAnimationEventPlayAudio(int audioIndex);
    void OnAnimationFinished();
    engine::AudioSource* adSrc();

    static void Bind(engine::TypeBuilder<ZipSceneSingleManga>& b);

private:
    engine::Ref<engine::AudioSource> _adSrc;
};

class ZipSceneMangaCtrl : public engine::Component {
public:
    static constexpr const char* kExit = "Exit";

    // The pages in order: the pages on the comic's children, in child order, when the template
    // lists none.
    std::vector<engine::Ref<ZipSceneSingleManga>> mangaPages;
    engine::Ref<engine::Animator> animator;
    engine::Ref<ZipSceneCtrl> zipSceneCtrl;
    engine::Ref<toolkit::UIButton> previousBtn;
    engine::Ref<toolkit::UIButton> nextBtn;
    std::string nextShowAnimationName;

    void Init(ZipSceneCtrl* inputZipSceneCtrl, toolkit::UIButton* inputPreviousBtn, toolkit::UIButton* inputNextBtn, bool reverse);
    int RecentPage() const { return _recentPage; }
    void SetRecentPage(int v);
    int maxPage() const { return _maxPage; }
    void NextPage() { SetRecentPage(_recentPage + 1); }
    void PreviousPage() { SetRecentPage(_recentPage - 1); }
    void OnPreviousBtnClick();
    void OnNextBtnClick();
    void SetBtnState();
    void ShowTargetPage(int inputIndex);
    void HideAllPages();
    void OnHideAnimationFinished();
    void OnShowAnimationFinished() {}

    void Awake() override;
    void OnEnable() override;

    static void Bind(engine::TypeBuilder<ZipSceneMangaCtrl>& b);

private:
    ZipSceneSingleManga* Page(int i) const;
    ZipSceneSingleManga* PlayingPage() const;
    void PlayState(const std::string& state);
    void CollectPages();

    int _recentPage = -1;
    int _maxPage = 0;
    std::string pendingState_;
};

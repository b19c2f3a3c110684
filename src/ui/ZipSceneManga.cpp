#include "ui/ZipSceneManga.h"

#include "content/ResManager.h"
#include "core/Debugger.h"
#include "core/ManagerLookup.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Assets.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UIEventListener.h"
#include "platform/toolkit/UITools.h"
#include "ui/ZipSceneCtrl.h"

using Com::Vossa::Framework::ManagerLookup;
using Com::Vossa::Framework::Manager::ResManager;

namespace {

engine::AudioClip* LoadClip(const std::string& name) {
    ResManager* res = ManagerLookup::Find<ResManager>();
    return name.empty() || !res ? nullptr : dynamic_cast<engine::AudioClip*>(res->LoadAsset(name));
}

}  // namespace

engine::AudioSource* ZipSceneSingleManga::adSrc() {
    if (!_adSrc) {
        _adSrc = GetComponent<engine::AudioSource>();
        if (!_adSrc) {
            _adSrc = gameObject().AddComponent<engine::AudioSource>();
            _adSrc->playOnAwake = false;
        }
    }
    return _adSrc.get();
}

void ZipSceneSingleManga::OnAnimationPlayBGM(const std::string&) {
    engine::AudioSource* src = adSrc();
    src->set_clip(LoadClip(bgmClip));
    src->volume = 0.7f;
    src->Play();
}

void ZipSceneSingleManga::OnAnimationEventPlayAudio(int audioIndex) {
    if (audioIndex < 0 || audioIndex >= static_cast<int>(audios.size())) return;
    if (engine::AudioClip* clip = LoadClip(audios[static_cast<std::size_t>(audioIndex)])) toolkit::UITools::PlaySound(clip);
}

void ZipSceneSingleManga::OnAnimationFinished() {
    if (mangaCtrl) mangaCtrl->NextPage();
}

void ZipSceneSingleManga::Bind(engine::TypeBuilder<ZipSceneSingleManga>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .HiddenProperty("mangaPrefix", &ZipSceneSingleManga::mangaPrefix)
        .HiddenProperty("audios", &ZipSceneSingleManga::audios)
        .HiddenProperty("bgmClip", &ZipSceneSingleManga::bgmClip);
}

void ZipSceneMangaCtrl::Awake() {
    RegisterMessage("OnHideAnimationFinished", [this](const std::string&) { OnHideAnimationFinished(); });
    RegisterMessage("OnShowAnimationFinished", [this](const std::string&) { OnShowAnimationFinished(); });
    RegisterMessage("OnAnimationPlayBGM", [this](const std::string& p) {
        if (ZipSceneSingleManga* page = PlayingPage()) page->OnAnimationPlayBGM(p);
    });
    RegisterMessage("OnAnimationEventPlayAudio", [this](const std::string& p) {
        ZipSceneSingleManga* page = PlayingPage();
        if (!page) return;
        try {
            page->OnAnimationEventPlayAudio(std::stoi(p));
        } catch (const std::exception&) {
            Debugger::LogWarning("OnAnimationEventPlayAudio: no clip index in '" + p + "'");
        }
    });
    RegisterMessage("OnAnimationFinished", [this](const std::string&) {
        if (ZipSceneSingleManga* page = PlayingPage()) page->OnAnimationFinished();
    });
}

void ZipSceneMangaCtrl::CollectPages() {
    if (!mangaPages.empty()) return;
    for (int i = 0; i < transform().childCount(); ++i)
        if (auto* page = transform().GetChild(i)->gameObject().GetComponent<ZipSceneSingleManga>()) mangaPages.emplace_back(page);
}

ZipSceneSingleManga* ZipSceneMangaCtrl::Page(int i) const {
    return i >= 0 && i < static_cast<int>(mangaPages.size()) ? mangaPages[static_cast<std::size_t>(i)].get() : nullptr;
}

ZipSceneSingleManga* ZipSceneMangaCtrl::PlayingPage() const {
    if (!animator) return nullptr;
    const std::string& state = animator->currentState();
    for (const auto& page : mangaPages)
        if (page && (page->GetShowAnimationName() == state || page->GetHideAnimationName() == state)) return page.get();
    return nullptr;
}

void ZipSceneMangaCtrl::PlayState(const std::string& state) {
    if (!animator) return;
    for (int i = 0; i < static_cast<int>(mangaPages.size()); ++i)
        if (Page(i) && Page(i)->GetShowAnimationName() == state) ShowTargetPage(i);
    // A comic under a hidden panel starts its state when it is shown.
    pendingState_.clear();
    if (animator->isInitialized()) animator->Play(state);
    else pendingState_ = state;
}

void ZipSceneMangaCtrl::OnEnable() {
    if (pendingState_.empty() || !animator || !animator->isInitialized()) return;
    const std::string state = std::move(pendingState_);
    pendingState_.clear();
    animator->Play(state);
}

void ZipSceneMangaCtrl::Init(ZipSceneCtrl* inputZipSceneCtrl, toolkit::UIButton* inputPreviousBtn, toolkit::UIButton* inputNextBtn, bool reverse) {
    zipSceneCtrl = inputZipSceneCtrl;
    previousBtn = inputPreviousBtn;
    nextBtn = inputNextBtn;
    if (previousBtn) toolkit::UIEventListener::Get(previousBtn->gameObject())->onClick.Set([this](engine::GameObject*) { OnPreviousBtnClick(); });
    if (nextBtn) toolkit::UIEventListener::Get(nextBtn->gameObject())->onClick.Set([this](engine::GameObject*) { OnNextBtnClick(); });
    animator = GetComponent<engine::Animator>();
    CollectPages();
    for (const auto& page : mangaPages)
        if (page) page->Init(this);
    if (mangaPages.empty()) {
        Debugger::LogError("Unexpected");
        return;
    }
    _recentPage = 0;
    _maxPage = static_cast<int>(mangaPages.size()) - 1;
    nextShowAnimationName.clear();
    PlayState(Page(0)->GetShowAnimationName());
    SetBtnState();
    if (reverse) SetRecentPage(_maxPage);
}

void ZipSceneMangaCtrl::SetRecentPage(int v) {
    const int old = _recentPage;
    if (old > _maxPage) return;  // the comic is ending
    const int next = std::max(v, 0);
    _recentPage = next;
    if (next > _maxPage) {
        if (ZipSceneSingleManga* page = Page(old)) PlayState(page->GetHideAnimationName());
        nextShowAnimationName = kExit;
        return;
    }
    if (next == old) return;
    if (old >= 0) {
        if (ZipSceneSingleManga* page = Page(old)) PlayState(page->GetHideAnimationName());
        nextShowAnimationName = Page(next)->GetShowAnimationName();
    }
    SetBtnState();
}

void ZipSceneMangaCtrl::OnPreviousBtnClick() {
    if (gameObject().activeInHierarchy()) PreviousPage();
}

void ZipSceneMangaCtrl::OnNextBtnClick() {
    if (gameObject().activeInHierarchy()) NextPage();
}

void ZipSceneMangaCtrl::SetBtnState() {
    if (previousBtn) previousBtn->gameObject().SetActive(_recentPage != 0);
    if (nextBtn) nextBtn->gameObject().SetActive(true);
}

void ZipSceneMangaCtrl::ShowTargetPage(int inputIndex) {
    for (int i = 0; i < static_cast<int>(mangaPages.size()); ++i)
        if (ZipSceneSingleManga* page = Page(i)) page->gameObject().SetActive(i == inputIndex);
}

void ZipSceneMangaCtrl::HideAllPages() {
    for (const auto& page : mangaPages)
        if (page) page->gameObject().SetActive(false);
}

void ZipSceneMangaCtrl::OnHideAnimationFinished() {
    if (nextShowAnimationName == kExit) {
        if (zipSceneCtrl) zipSceneCtrl->OnMangaEnd();
    } else if (!nextShowAnimationName.empty()) {
        const std::string state = nextShowAnimationName;
        nextShowAnimationName.clear();
        PlayState(state);
    }
}

void ZipSceneMangaCtrl::Bind(engine::TypeBuilder<ZipSceneMangaCtrl>& b) {
    b.Base<engine::Component>().AsComponent();
}

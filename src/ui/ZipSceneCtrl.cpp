/*
 * Runs the download screen from video through manga pages to a carousel of character cards, with
 * progress shown alongside. Update starts it when a flag is set: Init finds the parts and hooks
 * the callbacks, then Play chooses between the old panel, the video and the game panel. The
 * video's end leads to ShowGamePanel, and OnMangaEnd swaps the manga for the carousel. There,
 * zipPlayerDic maps positions to cards, curPlayerIndex is the centred position and randomOffset
 * decides which role it shows. The refresh methods are independent of these stages and write to
 * the old and new bars alike.
 */
#include "ui/ZipSceneCtrl.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/CompositeFormat.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/ScriptHost.h"
#include "core/TextForm.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/sdks/CustomerService.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UICenterOnChild.h"
#include "platform/toolkit/UIEventListener.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UIRoot.h"
#include "ui/MusicManager.h"
#include "ui/UILoopScrollView.h"
#include "ui/UIManager.h"
#include "ui/VideoPlayerCtrl.h"
#include "ui/ZipSceneCards.h"
#include "ui/ZipSceneManga.h"

using Com::Vossa::Framework::GameHost;
using Com::Vossa::Framework::ManagerLookup;
using Com::Vossa::Framework::Manager::MusicManager;
using Com::Vossa::Framework::Manager::UIManager;
using Com::Vossa::Framework::Utils::Util;
namespace utils = Com::Vossa::Framework::Utils;

// Shared by every instance and open to the scripts. PlayOnlyVideo leaves it false, so a later Init
// keeps the video button and a later Play(false) begins with the video.
bool ZipSceneCtrl::isHideVideo = true;

namespace {

// Gives null when the child or its component is missing, so the parts may be absent and their
// users check them.
template <class T>
T* Part(engine::GameObject& root, const char* path) {
    engine::GameObject* go = root.FindChild(path);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject().SetActive(on);
}

void OnClick(toolkit::UIButton* button, std::function<void()> fn) {
    if (button) toolkit::UIEventListener::Get(button->gameObject())->onClick.Set([fn = std::move(fn)](engine::GameObject*) { fn(); });
}

// A downloaded text with a malformed brace shows as it is.
std::string Format(const std::string& text, std::initializer_list<std::string> args) {
    const std::vector<std::string> all(args);
    return utils::TryCompositeFormat(text, all).value_or(text);
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

engine::Routine CloseNextFrame(ZipSceneCtrl* screen) {
    // The wait lets the video player's end callback return before the screen holding that player
    // is destroyed.
    co_await engine::NextFrame{};
    screen->DestroyManual();
}

}  // namespace

void ZipSceneCtrl::BindParts() {
    engine::GameObject& root = gameObject();
    dataCtrl = GetComponent<ZipSceneDataCtrl>();
    videoPlayerCtrl = Part<VideoPlayerCtrl>(root, "VideoPanel");
    zipGamePanel = root.FindChild("ZipGamePanel");
    btnVideo = Part<toolkit::UIButton>(root, "ZipGamePanel/topPanel/btnVideo");
    btnPrevious = Part<toolkit::UIButton>(root, "ZipGamePanel/topPanel/btnPrevious");
    btnNext = Part<toolkit::UIButton>(root, "ZipGamePanel/topPanel/btnNext");
    btnHelp = Part<toolkit::UIButton>(root, "ZipGamePanel/topPanel/btnHelp");
    btnClickFme = Part<toolkit::UIButton>(root, "ZipGamePanel/btnClickFme");
    loopScrollView = Part<UILoopScrollView>(root, "ZipGamePanel/ZipScrollPanel");
    // cardTemplate is a fallback, used only when the scroll view brings no prefab of its own.
    if (loopScrollView && !loopScrollView->itemPrefab && !cardTemplate.empty())
        loopScrollView->itemPrefab = engine::Resources::LoadPrefab(cardTemplate);
    centerOnChild = loopScrollView ? loopScrollView->gameObject().GetComponentInChildren<toolkit::UICenterOnChild>(true) : nullptr;
    sliderUpdate = Part<toolkit::UISlider>(root, "ZipGamePanel/topPanel/sliderUpdate");
    lblTip = Part<toolkit::UILabel>(root, "ZipGamePanel/topPanel/lblTip");
    mangaCtrl = Part<ZipSceneMangaCtrl>(root, "ZipGamePanel/ZipPlayerModel_Manga");
    lblMangaTip = Part<toolkit::UILabel>(root, "ZipGamePanel/ZipPlayerModel_Manga/lblMangaTip");
    topPanelOldVersion = root.FindChild("topPanelOldVersion");
    sliderUpdateOld = Part<toolkit::UISlider>(root, "topPanelOldVersion/sliderUpdate");
    lblTipOld = Part<toolkit::UILabel>(root, "topPanelOldVersion/lblTip");
    engine::GameObject* bg = root.FindChild("topPanelOldVersion/texBg");
    texBg = bg ? &bg->transform() : nullptr;
}

// BindParts has to come first, since the rest works on what it finds. PlayNoVideo runs Init again
// on a live screen, so the steps here must bear repetition.
void ZipSceneCtrl::Init() {
    BindParts();
    SetActive(loopScrollView.get(), false);
    SetActive(mangaCtrl.get(), true);
    if (texBg && Util::IsHighHWRate()) {
        const float s = Util::GetScreenScale();
        texBg->localScale = {s, s, s};
    }
    // The old panel stands in until Play is told which version to show.
    SetOldVersion(true);

    OnClick(btnVideo.get(), [this] { OnVideoBtnClick(); });
    OnClick(btnClickFme.get(), [this] { PlayerPlay(); });
    OnClick(btnHelp.get(), [this] { OnHelpBtnClick(); });

    if (videoPlayerCtrl) {
        videoPlayerCtrl->Init();
        // Hooked before any playback, because OnVideoEnd is the way from the video to the game
        // panel. The HideVideo below does not trigger it, as hiding alone does not count as the
        // video's end.
        videoPlayerCtrl->hideCallBack = [this] { OnVideoEnd(); };
    }
    if (isHideVideo) HideVideo();

    // Both hooks must be in place before OnMangaEnd refreshes the carousel, or its cards would not
    // be entered in zipPlayerDic.
    if (loopScrollView) loopScrollView->OnItemInit = [this](engine::GameObject* card, int32_t position) { BindCard(card, position); };
    if (centerOnChild) centerOnChild->onCenter.Set([this](engine::GameObject* centred) { OnCenter(centred); });

    // Drawn anew on each Init, so the same position can show another role afterwards; PlayerPlay
    // allows for that.
    randomOffset = Util::Random(0, MAX_ROLE_INDEX_NUM);
    SetDepth(CONST_DEPTH, &gameObject());
    // Has to follow SetOldVersion(true) above, which removes the edge cover.
    SetEdgeCover(true);
    if (zipGamePanel) zipGamePanel->SetActive(false);

    if (mangaCtrl) mangaCtrl->Init(this, btnPrevious.get(), btnNext.get(), false);

    update_downloadzip_tips = ReadText("update_downloadzip_tips");
    update_unzip_tips = ReadText("update_unzip_tips");
    if (lblMangaTip) lblMangaTip->set_text(ReadText("update_manga_tips"));
    // Shows zeros until the first progress report arrives.
    if (lblTip) lblTip->set_text(Format(update_downloadzip_tips, {"0", "0"}));
}

// The language tag becomes a suffix: with tag "en", update_unzip_tips is read from
// "GlobalString.update_unzip_tips_en", and with an empty tag no suffix is added. No script host, a
// script error or a value that is not a string gives empty text.
std::string ZipSceneCtrl::ReadText(const std::string& key) const {
    const std::string tag = GameHost::Get().LanguageTag();
    auto* scripts = GameHost::Get().Scripts();
    if (!scripts) return {};
    try {
        const engine::Variant value = scripts->GetValue("GlobalString." + key + (tag.empty() ? "" : "_" + tag));
        const std::string* text = value.TryString();
        return text ? *text : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

void ZipSceneCtrl::SetDepth(int dept, engine::GameObject* obj) {
    // Kept even when obj is null, because BindCard applies it to cards that come later.
    cur_depth = dept;
    if (!obj) return;
    // Only the last digit of a panel's depth survives, which keeps the order among panels: with
    // dept 100, a depth of 23 becomes 103. Repeating the call changes nothing as long as dept is a
    // multiple of 10.
    for (toolkit::UIPanel* panel : obj->GetComponentsInChildren<toolkit::UIPanel>(false)) panel->set_depth(dept + panel->depth() % 10);
}

void ZipSceneCtrl::HideVideo() {
    SetActive(btnVideo.get(), false);
    if (videoPlayerCtrl) videoPlayerCtrl->HideVideo();
}

// Passing true also removes the edge cover, but passing false does not bring it back.
void ZipSceneCtrl::SetOldVersion(bool tmpIsOldVersion) {
    isOldVersion = tmpIsOldVersion;
    if (topPanelOldVersion) topPanelOldVersion->SetActive(tmpIsOldVersion);
    if (tmpIsOldVersion) SetEdgeCover(false);
}

void ZipSceneCtrl::ShowGamePanel() {
    // Switches off the whole video object; PlayVideo switches it on again through ShowVideo.
    SetActive(videoPlayerCtrl.get(), false);
    if (zipGamePanel) zipGamePanel->SetActive(true);
    if (MusicManager* music = ManagerLookup::Find<MusicManager>()) music->PauseMusic();
    SetActive(loopScrollView.get(), false);
}

// The game panel stays hidden during playback and returns through hideCallBack and OnVideoEnd.
void ZipSceneCtrl::PlayVideoFirst() {
    if (zipGamePanel) zipGamePanel->SetActive(false);
    if (MusicManager* music = ManagerLookup::Find<MusicManager>()) music->StopMusic();
    if (videoPlayerCtrl) videoPlayerCtrl->PlayVideo();
}

void ZipSceneCtrl::Play(bool tmpIsOldVersion) {
    SetOldVersion(tmpIsOldVersion);
    // The old version shows only its own top panel, so neither video nor game panel is started.
    if (tmpIsOldVersion) return;
    if (isHideVideo) ShowGamePanel();
    else PlayVideoFirst();
}

// The argument is ignored. Whether a video plays still depends on isHideVideo, which Play reads.
void ZipSceneCtrl::PlayNoVideo(bool) {
    if (mangaCtrl) mangaCtrl->HideAllPages();
    Init();
    Play(false);
}

void ZipSceneCtrl::PlayOnlyVideo() {
    // Makes OnVideoEnd close the screen instead of opening the game panel. Init must have run
    // before, since it hooks OnVideoEnd to the player.
    isOnlyPlayVideo = true;
    isHideVideo = false;
    SetOldVersion(false);
    PlayVideoFirst();
}

void ZipSceneCtrl::OnVideoBtnClick() { PlayVideoFirst(); }

void ZipSceneCtrl::OnVideoEnd() {
    if (!isOnlyPlayVideo) {
        ShowGamePanel();
        return;
    }
    isOnlyPlayVideo = false;
    StartRoutine(CloseNextFrame(this));
}

void ZipSceneCtrl::DestroyManual() {
    // The cover is managed by the scripts, outside this object, so destroying the object would not
    // take it away.
    SetEdgeCover(false);
    engine::Destroy(gameObject());
}

// Fills the new and the old panel together, so switching versions does not lose the current state.
// The progress is passed on as given, and clamping is left to the callers.
void ZipSceneCtrl::SetTips(const std::string& text, float progress) {
    shownProgress_ = progress;
    for (toolkit::UILabel* label : {lblTip.get(), lblTipOld.get()})
        if (label) label->set_text(text);
    for (toolkit::UISlider* bar : {sliderUpdate.get(), sliderUpdateOld.get()})
        if (bar) bar->set_value(progress);
}

void ZipSceneCtrl::refreshDownloadUpdateView(float progress, std::int64_t kilobytesLeft, float megabytesPerSecond) {
    refreshDownloadUpdateView(progress, static_cast<float>(kilobytesLeft), megabytesPerSecond);
}

void ZipSceneCtrl::refreshDownloadUpdateView(float progress, float kbToDownload, float downloadSpd) {
    // The text's first argument is megabytes left and the second the speed: 2048 KB with a speed
    // of 1.5 fills in 2 and 1.5.
    SetTips(Format(update_downloadzip_tips, {utils::TextOf(kbToDownload / 1024), utils::TextOf(downloadSpd)}), Clamp01(progress));
}

void ZipSceneCtrl::refreshUpdateView(float progress, int) {
    // Clamped before use, so text and bar agree: 0.5 shows 50 and 1.2 shows 100.
    const float p = Clamp01(progress);
    SetTips(Format(update_unzip_tips, {utils::TextOf(p * 100)}), p);
}

// The text is shown as given, without placeholders being filled, and the progress is not clamped.
void ZipSceneCtrl::refreshHotUpdateView(float progress, const std::string& conent) { SetTips(conent, progress); }

void ZipSceneCtrl::SetEdgeCover(bool enabled) {
    auto* scripts = GameHost::Get().Scripts();
    if (!scripts) return;
    try {
        scripts->CallFunction(enabled ? "ScreenAdaptCustomShowNews" : "ScreenAdaptRemoveCustom");
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

void ZipSceneCtrl::SetCameraAdaptOffset(bool enabled) {
    if (!Util::IsHighHWRate()) return;
    UIManager* ui = ManagerLookup::Find<UIManager>();
    toolkit::UICamera* camera = ui ? ui->UICamera() : nullptr;
    const auto roots = toolkit::UIRoot::list();
    if (!camera || roots.empty()) return;
    const float h = static_cast<float>(engine::Screen::height()), w = static_cast<float>(engine::Screen::width());
    // Half the height that the screen has beyond the layout, in layout units. A 1080 by 2400
    // screen with a 720 by 1280 root gives 2400 / 1080 * 720 = 1600, then (1600 - 1280) * 0.5 =
    // 160. A width of 0 gives 0 instead of a division by zero.
    const float offset = w > 0 ? (h / w * static_cast<float>(roots.front()->manualWidth) - static_cast<float>(roots.front()->manualHeight)) * 0.5f : 0.f;
    camera->transform().localPosition = enabled ? engine::Vector3{0, offset, 0} : engine::Vector3{0, 0, 0};
    Debugger::Log("pos.y" + utils::TextOf(offset));
}

// Rotates positions so that neighbours show different roles. If MAX_ROLE_INDEX_NUM were 4 and the
// offset 3, positions 0 to 3 would give 3, 0, 1 and 2. Callers add 1, because role ids are matched
// from 1.
int ZipSceneCtrl::GetRandomIndex(int i) const { return (i + randomOffset) % MAX_ROLE_INDEX_NUM; }

ZipPlayerCtrl* ZipSceneCtrl::Card(int position) const {
    // Uses find rather than the index operator, which would add an empty entry for an unknown
    // position.
    auto it = zipPlayerDic.find(position);
    return it == zipPlayerDic.end() ? nullptr : it->second.get();
}

void ZipSceneCtrl::BindCard(engine::GameObject* card, int position) {
    auto* player = card ? card->GetComponent<ZipPlayerCtrl>() : nullptr;
    if (!player) return;
    SetDepth(cur_depth, card);
    // The first card bound to a position stays registered; a later one for the same position is
    // refreshed below but not entered.
    if (!zipPlayerDic.contains(position)) zipPlayerDic[position] = player;
    if (!dataCtrl) return;
    const int role = GetRandomIndex(position) + 1;
    for (const OneZipData& row : dataCtrl->dataInfoList) {
        if (row.roleId == role) {
            // Shows the role's first row without playing it; playing waits for PlayerPlay.
            player->RefreshPlay(row);
            return;
        }
    }
}

// Hands the previous and next buttons from the manga to the carousel. BackToManga makes the
// opposite change, so this can run several times on one screen.
void ZipSceneCtrl::OnMangaEnd() {
    SetActive(mangaCtrl.get(), false);
    SetActive(loopScrollView.get(), true);
    OnClick(btnPrevious.get(), [this] { OnCarouselPrevious(); });
    OnClick(btnNext.get(), [this] { OnCarouselNext(); });
    if (loopScrollView) {
        loopScrollView->Refresh({"0", "1", "2", "3"});
        engine::AudioSource* src = loopScrollView->GetComponent<engine::AudioSource>();
        // The title music gets its own source on the scroll view, apart from the cards' voices, so
        // StopSound on a card does not end it. The source is added only once.
        if (!src) {
            src = loopScrollView->gameObject().AddComponent<engine::AudioSource>();
            src->playOnAwake = false;
        }
        if (MusicManager* music = ManagerLookup::Find<MusicManager>()) music->PlaySound(src, kTitleMusic, [](float) {}, 1);
    }
    SetActive(btnPrevious.get(), true);
    SetActive(btnNext.get(), true);
    // curPlayerIndex outlives a trip back to the manga, so the card centred last is the one that
    // plays.
    PlayerPlay();
}

// Uses the last row's animId directly as the index of the following row. With three rows for the
// role, animId 1 gives index 1, the second row, and animId 3 wraps to 0. The result is below the
// role's row count, or 0.
int ZipSceneCtrl::NextRowIndex(const ZipPlayerCtrl& card) const {
    const OneZipData* last = card.oneData();
    if (!last) return 0;
    int count = 0;
    if (dataCtrl)
        for (const OneZipData& row : dataCtrl->dataInfoList) count += row.roleId == last->roleId ? 1 : 0;
    if (last->animId < 0 || last->animId >= count) {
        if (last->animId < 0) Debugger::LogWarning("ZipSceneCtrl: animId {0} of role {1} refused", last->animId, last->roleId);
        return 0;
    }
    return last->animId;
}

void ZipSceneCtrl::PlayerPlay() {
    ZipPlayerCtrl* card = Card(curPlayerIndex);
    if (!card || !dataCtrl) return;
    const int role = GetRandomIndex(curPlayerIndex) + 1;
    // The pointers lead into dataInfoList, which must not change before Play has copied the chosen
    // row.
    std::vector<const OneZipData*> rows;
    for (const OneZipData& row : dataCtrl->dataInfoList)
        if (row.roleId == role) rows.push_back(&row);
    if (rows.empty()) {
        Debugger::LogWarning("ZipSceneCtrl: no card row for role {0}", role);
        return;
    }
    // A card that last played another role starts at its first row. For the same role,
    // NextRowIndex counts the same rows as gathered here, so the index stays in range.
    const int index = card->oneData() && card->oneData()->roleId == role ? NextRowIndex(*card) : 0;
    card->Play(*rows[static_cast<std::size_t>(index)]);
}

void ZipSceneCtrl::OnCenter(engine::GameObject* centred) {
    if (!centred) return;
    // Has to happen while curPlayerIndex still points at the card being left.
    if (ZipPlayerCtrl* current = Card(curPlayerIndex)) current->StopSound();
    const std::string& name = centred->name();
    int position = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), position);
    // The whole name must be a number: "2" gives position 2, while "2(Clone)" is ignored and the
    // old position stays.
    if (ec != std::errc() || end != name.data() + name.size()) return;
    curPlayerIndex = position;
    PlayerPlay();
    SetActive(btnPrevious.get(), true);
    SetActive(btnNext.get(), true);
}

// Returns the two buttons to the manga through its Init; lastPage tells it from which end it is
// entered.
void ZipSceneCtrl::BackToManga(bool lastPage) {
    SetActive(mangaCtrl.get(), true);
    SetActive(loopScrollView.get(), false);
    if (mangaCtrl) mangaCtrl->Init(this, btnPrevious.get(), btnNext.get(), lastPage);
}

void ZipSceneCtrl::OnCarouselPrevious() {
    if (!loopScrollView || !loopScrollView->gameObject().activeInHierarchy()) return;
    // Going back from position 0 leads to the manga. Otherwise the neighbour is only centred here,
    // and curPlayerIndex changes when OnCenter reports it.
    if (curPlayerIndex <= 0) return BackToManga(true);
    if (ZipPlayerCtrl* card = Card(curPlayerIndex - 1); card && centerOnChild) centerOnChild->CenterOn(&card->transform());
}

void ZipSceneCtrl::OnCarouselNext() {
    if (!loopScrollView || !loopScrollView->gameObject().activeInHierarchy()) return;
    // The carousel has positions 0 to 3, so going on from 3 returns to the start of the manga.
    if (curPlayerIndex > 2) return BackToManga(false);
    if (ZipPlayerCtrl* card = Card(curPlayerIndex + 1); card && centerOnChild) centerOnChild->CenterOn(&card->transform());
}

void ZipSceneCtrl::OnHelpBtnClick() {
    Debugger::Log("OnHelpBtnClick");
    sdks::CustomerService::ShowConversation(Util::GetString("GameUserName", false), Util::GetString("GameUserAccountID", false), "", "1");
}

void ZipSceneCtrl::Update() {
    if (toInit) {
        // The flags are cleared before the work, so a request made during it is kept for later.
        // With both set, Init runs twice in this frame and PlayNoVideo has the last word.
        toInit = false;
        Init();
        Play(false);
    }
    if (toPlayNoVideo) {
        toPlayNoVideo = false;
        PlayNoVideo(false);
    }
}

void ZipSceneCtrl::Bind(engine::TypeBuilder<ZipSceneCtrl>& b) {
    using Z = ZipSceneCtrl;
    // refreshDownloadUpdateView is bound through a lambda that takes floats, since the name is
    // overloaded and scripts get only the float form.
    b.Base<engine::Component>()
        .AsComponent()
        .StaticProperty("isHideVideo", &Z::isHideVideo)
        .Property("isOnlyPlayVideo", &Z::isOnlyPlayVideo)
        .HiddenProperty("cardTemplate", &Z::cardTemplate)
        .HiddenProperty("toInit", &Z::toInit)
        .HiddenProperty("toPlayNoVideo", &Z::toPlayNoVideo)
        .Method("Init", &Z::Init)
        .Method("SetDepth", &Z::SetDepth)
        .Method("HideVideo", &Z::HideVideo)
        .Method("Play", &Z::Play)
        .Method("PlayNoVideo", &Z::PlayNoVideo)
        .Method("PlayOnlyVideo", &Z::PlayOnlyVideo)
        .Method("DestroyManual", &Z::DestroyManual)
        .Method("refreshDownloadUpdateView", [](Z& z, float p, float kb, float spd) { z.refreshDownloadUpdateView(p, kb, spd); })
        .Method("refreshUpdateView", &Z::refreshUpdateView)
        .Method("refreshHotUpdateView", &Z::refreshHotUpdateView)
        .Method("OnApplicationPause", &Z::OnApplicationPause);
}

// The download screen on a template of its own: which panels each way of playing shows, the
// progress views, the comic's pages on its animator's clock, the card carousel's navigation and the
// order in which a card plays its character's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/sdks/CustomerService.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UICenterOnChild.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/engine/Application.h"
#include "platform/engine/Transform.h"
#include "platform/toolkit/UISprite.h"
#include "platform/toolkit/UITexture.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"
#include "support/Peers.h"
#include "content/BundleUtils.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/BundleFormat.h"
#include "platform/toolkit/UITools.h"
#include "core/Util.h"
#include "ui/AnimatedWidgets.h"
#include "platform/engine/Texture.h"
#include "ui/MusicManager.h"
#include "ui/UILoopScrollView.h"
#include "ui/VideoPlayerCtrl.h"
#include "ui/ZipSceneCards.h"
#include "ui/ZipSceneCtrl.h"
#include "ui/ZipSceneManga.h"

namespace {

using json = nlohmann::json;

json Node(const std::string& name, json components = json::array(), json children = json::array()) {
    // A caller that writes {} for the components passes a JSON null, not an empty array. It is
    // turned into an array here so that the built tree has a list in that place.
    if (!components.is_array()) components = json::array();
    return {{"name", name}, {"components", components}, {"children", children}};
}
json Comp(const std::string& type, json fields = json::object()) { return {{"type", type}, {"fields", fields}}; }

// role|animId|name|intro|picture|size and place|eye frames|eye place|eye timing|voice|line|hand...|mouth...
std::string Row(int role, int animId, const std::string& line, const std::string& hand = "") {
    // Both forms give 16 cells. With a hand picture the last five hold the hand, its place and the
    // mouth's frames, place and timing; without one the same five cells are there but empty, so
    // the row still counts as complete.
    const std::string r = std::to_string(role);
    return r + "|" + std::to_string(animId) + "|Name" + r + "|Intro" + r + "|i6/pic" + r + "|300#400#10#20|eye1#eye2|1#2|0.2#-1#3#5|common/Audios/v" + r +
           ".wav|" + line + "|" + hand + (hand.empty() ? "||||" : "|50#60#1#2|m1#m2|3#4|0.1#-1#1#1");
}

json ScreenTree() {
    const json button = json::array({Comp("UIButton")});
    // States are written as name:seconds and events as state@time:method, with an optional
    // argument. Each hide lasts 0.5 s and reports its end at 0.45 s. Only p1Show has an end event
    // of its own, at 0.9 s, so page 1 is the one page that turns without a press. Page 0 has two
    // clips and asks for the indices 1, 2 and -1, of which only 1 exists.
    json comic = Node("ZipPlayerModel_Manga",
                      {Comp("Engine.Animator", {{"states", {"p0Show:1", "p0Hide:0.5", "p1Show:1", "p1Hide:0.5", "p2Show:1", "p2Hide:0.5"}},
                                                {"events", {"p0Hide@0.45:OnHideAnimationFinished", "p1Hide@0.45:OnHideAnimationFinished",
                                                            "p2Hide@0.45:OnHideAnimationFinished", "p1Show@0.9:OnAnimationFinished",
                                                            "p0Show@0.1:OnAnimationPlayBGM:ignored", "p0Show@0.2:OnAnimationEventPlayAudio:1",
                                                            "p0Show@0.3:OnAnimationEventPlayAudio:2", "p0Show@0.4:OnAnimationEventPlayAudio:-1"}}}),
                       Comp("ZipSceneMangaCtrl")},
                      {Node("page0", {Comp("ZipSceneSingleManga", {{"mangaPrefix", "p0"},
                                                                   {"audios", {"common/Audios/voice_a.wav", "common/Audios/voice_b.wav"}},
                                                                   {"bgmClip", "common/Audios/page_bgm.wav"}})}),
                       Node("page1", {Comp("ZipSceneSingleManga", {{"mangaPrefix", "p1"}})}),
                       Node("page2", {Comp("ZipSceneSingleManga", {{"mangaPrefix", "p2"}})}),
                       Node("lblMangaTip", {Comp("UILabel")})});
    // The clip region is 1000 wide and a cell 250, so four cells fit, one for each of the four
    // roles in the data rows. The cell size has to agree with the 250 by 400 widget of the card
    // template.
    json carousel = Node("ZipScrollPanel",
                         {Comp("UIPanel", {{"clipping", 3}, {"baseClipRegion", {0, 0, 1000, 400}}}), Comp("UIScrollView"),
                          Comp("UILoopScrollView", {{"dir", 1}, {"cellWidth", 250}, {"cellHeight", 400}}), Comp("UICenterOnChild")});
    json top = Node("topPanel", {},
                    {Node("btnVideo", button), Node("btnPrevious", button), Node("btnNext", button), Node("btnHelp", button),
                     Node("sliderUpdate", {Comp("UISlider")}), Node("lblTip", {Comp("UILabel")})});
    // The rows give role 1 two lines and roles 2, 3 and 4 one each; the last string has three
    // cells and is there to be left out. The panel depths 3 and 15 are chosen for their last
    // digits, which the depth test finds again in 103 and 105.
    return Node("ZipSceneCtrl",
                {Comp("UIPanel", {{"depth", 3}}),
                 Comp("ZipSceneDataCtrl", {{"rows", {Row(1, 1, "one-a"), Row(1, 5, "one-b"), Row(2, -1, "two"), Row(3, 0, "three", "hand3"),
                                                     Row(4, 0, "four"), "1|0|short row"}}}),
                 Comp("ZipSceneCtrl", {{"cardTemplate", "Prefabs/ZipCard"}})},
                {Node("VideoPanel", {Comp("VideoPlayerCtrl")},
                      {Node("renderTexture", {Comp("UITexture")}), Node("btnSkip", button), Node("btnStop", button)}),
                 Node("ZipGamePanel", {Comp("UIPanel", {{"depth", 15}})}, {top, Node("btnClickFme", button), carousel, comic}),
                 Node("topPanelOldVersion", {},
                      {Node("sliderUpdate", {Comp("UISlider")}), Node("lblTip", {Comp("UILabel")}), Node("texBg", {Comp("UITexture")})})});
}

// Saved by the fixture as the prefab that the screen's cardTemplate field names. The two name
// labels each have a child called sprBgName, so a background can only be told apart by the path
// through its label.
json CardTree() {
    return Node("Card", {Comp("UIWidget", {{"width", 250}, {"height", 400}}), Comp("ZipPlayerCtrl")},
                {Node("dialogPanel", {},
                      {Node("clipPanel", {}, {Node("lblContent", {Comp("UILabel"), Comp("TypewriterEffect")})}),
                       Node("lblName1", {Comp("UILabel")}, {Node("sprBgName", {Comp("UISprite")})}),
                       Node("lblName2", {Comp("UILabel")}, {Node("sprBgName", {Comp("UISprite")})}), Node("lblIntro", {Comp("UILabel")}),
                       Node("sprIntro", {Comp("UISprite")})}),
                 Node("npcPanel", {},
                      {Node("RolePanel", {},
                            {Node("roleContainer", {},
                                  {Node("sprEye", {Comp("SpriteRenderer"), Comp("SpriteAnim")}), Node("sprMouth", {Comp("SpriteRenderer"), Comp("SpriteAnim")}),
                                   Node("texRole", {Comp("UITexture")}), Node("texHand", {Comp("UITexture")})})})})});
}

class DownloadScreen : public uitest::UiTest {
public:
    // Files and bundles are written before Boot, and the Lua texts and cover functions exist
    // before the first screen is made, because the screen's Init already shows the texts and calls
    // the cover. A new asset for all tests belongs above Boot as well.
    void SetUp() override {
        UiTest::SetUp();
        testsupport::Put(appFolder_ / "StreamingAssets/common/video/WelcomeWhenZip.mp4", testsupport::Mp4(3));
        WriteAppFile("Resources/Prefabs/ZipCard.prefab", CardTree().dump());
        // Row names a voice for every role, but only v3.wav is created here, so role 3 is the one
        // whose card has a voice to play. The other three clips belong to the comic's page 0.
        for (const char* clip : {"common/Audios/voice_a.wav", "common/Audios/voice_b.wav", "common/Audios/page_bgm.wav", "common/Audios/v3.wav"})
            AddClip(clip);
        for (const char* frame : {"m1", "m2"}) AddAsset(frame, engine::AssetKind::Texture, engine::Texture2D(4, 4).EncodeToPNG());
        Boot();
        engine::GameObject& gm = *engine::GameObject::Find("GameManager");
        gm.AddComponent<engine::AudioSource>();
        gm.AddComponent<Com::Vossa::Framework::Manager::MusicManager>()->Init();
        // The two cover functions only write a word to LOG, which TakeLog hands over as words
        // separated by spaces. Tests can therefore check both how often and in which order the
        // screen calls them.
        Host().DoString(R"LUA(
GlobalString = {update_downloadzip_tips = "{0} MB left at {1} MB/s", update_unzip_tips = "unpacking {0}%",
                update_manga_tips = "a short comic"}
function ScreenAdaptCustomShowNews() LOG[#LOG + 1] = "cover" end
function ScreenAdaptRemoveCustom() LOG[#LOG + 1] = "uncover" end
)LUA");
        // The flag is static and is set before the screen is made, so Play(false) goes straight to
        // the comic unless a test changes it. TakeLog then drops what making the screen logged,
        // and a test starts with an empty log.
        ZipSceneCtrl::isHideVideo = true;
        screen_ = Make();
        TakeLog();
    }
    void TearDown() override {
        // Tests change this static flag directly or by playing the video, and it outlives the
        // screen, so it is put back for whatever runs next.
        ZipSceneCtrl::isHideVideo = true;
        toolkit::UISoundPlayer::Instance().Clear();  // process-wide: the next suite counts its own plays
        UiTest::TearDown();
    }
    // A short real WAVE file as the bundle of its resource name.
    void AddClip(const std::string& name) {
        // All clips go through the same scratch file. That works because its bytes are read into
        // the bundle before the next clip overwrites it.
        const std::string file = (root_ / "clip.wav").string();
        testsupport::RunCommand(std::string(testsupport::Python()) + " " + testsupport::PeerScript("make_wav.py") + " " + file + " 8000 1 1 8000");  // one second
        AddAsset(name, engine::AssetKind::AudioClip, testsupport::SlurpBytes(file));
    }
    // The bundle's path is the lower-cased resource path, and the asset inside is named by the
    // part after the last slash. This is why the page's music is later found under the name
    // "page_bgm.wav", without its folders. Each bundle is also entered in bundles_, with an empty
    // list beside its name.
    void AddAsset(const std::string& name, engine::AssetKind kind, const std::vector<std::uint8_t>& bytes) {
        const std::string bundle = engine::bundle::Lower(Com::Vossa::Framework::Utils::BundleUtils::ResPath(name));
        testsupport::Put(appFolder_ / "StreamingAssets" / bundle, engine::bundle::Write({{bundle.substr(bundle.find_last_of('/') + 1), kind, bytes}}));
        bundles_.push_back({bundle, {}});
    }
    // Needs the booted scene, since the tree is hung under the GUI object. The offset is set after
    // Init and before any Play, so that the cards are dealt out in a fixed order.
    ZipSceneCtrl* Make() {
        engine::GameObject& go = engine::BuildObjectTree(ScreenTree(), engine::GameObject::Find("GUI"));
        auto* screen = go.GetComponent<ZipSceneCtrl>();
        screen->Init();
        screen->randomOffset = 0;  // the card on position i shows role i + 1
        return screen;
    }
    // Looks at the whole chain of parents, so a bar that is switched on under a hidden panel
    // counts as not active. A null component counts as not active too.
    bool Active(engine::Component* c) const { return c && c->gameObject().activeInHierarchy(); }
    bool VideoShown() const { return Active(screen_->videoPlayerCtrl->uiTexture.get()); }
    bool VideoPlaying() const { return screen_->videoPlayerCtrl->vp->isPlaying(); }
    ZipSceneMangaCtrl& Comic() const { return *screen_->mangaCtrl; }
    // Runs the comic to its end: each next press, then the hide animation.
    void EndComic() {
        // Has to start on the comic's first page: the same button also moves the carousel, so
        // presses left over after the comic's end would turn cards. The 0.6 s after a press
        // outlasts the 0.5 s hide but leaves the next page's show at about 0.15 s, well short of
        // the 0.9 s at which page 1 would turn by itself.
        for (int i = 0; i <= Comic().maxPage(); ++i) {
            toolkit::UICamera::Tap(&screen_->btnNext->gameObject());
            engine::Engine::Advance(0.6, 0.05);
        }
    }
    // Gives "-" both when no card stands on the position and when the card has no row yet, so a
    // comparison fails with a readable text instead of a crash.
    std::string Line(int position) const {
        auto it = screen_->zipPlayerDic.find(position);
        if (it == screen_->zipPlayerDic.end() || !it->second->oneData()) return "-";
        return it->second->oneData()->voiceTxt;
    }

    // Points into the scene, which owns the screen. Once the object is destroyed the pointer must
    // not be used until Make has supplied a new one.
    ZipSceneCtrl* screen_ = nullptr;
};

TEST_F(DownloadScreen, EachWayOfPlayingShowsItsPanels) {
    struct Case {
        const char* name;
        bool hideVideo;
        int play;  // 0 Play(true), 1 Play(false), 2 PlayOnlyVideo
        bool oldBar, gamePanel, video, videoButton;
        const char* cover;  // the edge cover's calls of the play itself
    };
    // The last row leaves the hide flag on and still expects the video, because PlayOnlyVideo does
    // not heed it. Only the old-style bar takes the edge cover away as part of the play itself.
    const Case cases[] = {
        {"old-style bar", true, 0, true, false, false, false, "uncover"},
        {"full screen, video skipped", true, 1, false, true, false, false, ""},
        {"full screen with the video", false, 1, false, false, true, true, ""},
        {"only the video", true, 2, false, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The step lets the old screen go before a new one of the same name is built. Its going
        // logs "uncover" and the new screen's Init logs "cover", which together make the text
        // expected below.
        engine::Destroy(screen_->gameObject());
        engine::Engine::Step();
        ZipSceneCtrl::isHideVideo = c.hideVideo;
        screen_ = Make();
        EXPECT_EQ(TakeLog(), "uncover cover") << "the cover goes up at Init";
        if (c.play == 2) screen_->PlayOnlyVideo();
        else screen_->Play(c.play == 0);
        EXPECT_EQ(Active(screen_->sliderUpdateOld.get()), c.oldBar);
        EXPECT_EQ(screen_->zipGamePanel->activeSelf(), c.gamePanel);
        EXPECT_EQ(VideoPlaying(), c.video);
        EXPECT_EQ(VideoShown(), c.video);
        EXPECT_EQ(screen_->btnVideo->gameObject().activeSelf(), c.videoButton);
        EXPECT_EQ(TakeLog(), c.cover);
    }
}

TEST_F(DownloadScreen, OnlyTheVideoClosesTheScreenAfterItAndLaterScreensStartWithTheVideo) {
    screen_->PlayOnlyVideo();
    engine::GameObject* go = &screen_->gameObject();
    // The 3.2 s run past the end of the welcome clip. After that the screen is looked up by name,
    // because screen_ refers to an object that is gone.
    engine::Engine::Advance(3.2, 0.1);
    EXPECT_EQ(engine::GameObject::Find("ZipSceneCtrl"), nullptr);
    EXPECT_EQ(TakeLog(), "uncover");
    (void)go;

    // SetUp had set the hide flag and the test does not touch it, yet this screen is expected to
    // play the video. So playing only the video must have cleared the flag for the screens that
    // follow.
    screen_ = Make();
    screen_->Play(false);
    EXPECT_TRUE(VideoPlaying());
    EXPECT_TRUE(screen_->btnVideo->gameObject().activeSelf());
    engine::Engine::Advance(3.2, 0.1);
    EXPECT_TRUE(screen_->zipGamePanel->activeSelf()) << "the game panel follows the video";
    EXPECT_FALSE(screen_->videoPlayerCtrl->gameObject().activeSelf());
    ASSERT_NE(engine::GameObject::Find("ZipSceneCtrl"), nullptr);
}

TEST_F(DownloadScreen, PackViewsClampTheirProgressAndTheHotUpdateViewDoesNot) {
    struct Case {
        const char* name;
        std::function<void(ZipSceneCtrl&)> call;
        float shown, bar;
        const char* tip;
    };
    // The size left is given in KB and shown in MB: 3072 / 1024 = 3 and 512 / 1024 = 0.5. The pack
    // views limit the stored progress itself, so 1.4 becomes 1. The hot update view stores 1.7 as
    // it came, and only the bar stops at 1. All rows run on one screen, so each call has to
    // replace what the one before left.
    const Case cases[] = {
        {"download", [](ZipSceneCtrl& s) { s.refreshDownloadUpdateView(0.25f, 3072.f, 1.5f); }, 0.25f, 0.25f, "3 MB left at 1.5 MB/s"},
        {"download past the end", [](ZipSceneCtrl& s) { s.refreshDownloadUpdateView(1.4f, 512.f, 0.f); }, 1, 1, "0.5 MB left at 0 MB/s"},
        {"unpack below zero", [](ZipSceneCtrl& s) { s.refreshUpdateView(-0.3f, 1); }, 0, 0, "unpacking 0%"},
        {"unpack done", [](ZipSceneCtrl& s) { s.refreshUpdateView(1.2f, 2); }, 1, 1, "unpacking 100%"},
        {"unpack half", [](ZipSceneCtrl& s) { s.refreshUpdateView(0.5f, 1); }, 0.5f, 0.5f, "unpacking 50%"},
        {"hot update", [](ZipSceneCtrl& s) { s.refreshHotUpdateView(1.7f, "file 3 of 4"); }, 1.7f, 1, "file 3 of 4"},
        {"hot update below zero", [](ZipSceneCtrl& s) { s.refreshHotUpdateView(-2.f, "x"); }, -2, 0, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(*screen_);
        EXPECT_FLOAT_EQ(screen_->shownProgress(), c.shown);
        // Both layouts are checked after every call, whichever of them is on show, since one
        // refresh has to fill the old and the new bar and tip alike.
        for (toolkit::UISlider* bar : {screen_->sliderUpdate.get(), screen_->sliderUpdateOld.get()}) EXPECT_FLOAT_EQ(bar->value(), c.bar);
        for (toolkit::UILabel* tip : {screen_->lblTip.get(), screen_->lblTipOld.get()}) EXPECT_EQ(tip->text(), c.tip);
    }
}

TEST_F(DownloadScreen, DownloadedTextsWithABadBraceShowAsTheyAre) {
    EXPECT_EQ(screen_->lblTip->text(), "0 MB left at 0 MB/s");
    EXPECT_EQ(screen_->lblMangaTip->text(), "a short comic");
    // The first text has a brace that is not closed, the second asks for argument 5 where the
    // unpacking view has only one to give. Init runs again below so that the labels take up the
    // changed texts.
    Host().DoString(R"(GlobalString.update_downloadzip_tips = "left: {0 MB" GlobalString.update_unzip_tips = "{5}% done")");
    testsupport::ConsoleCapture console;
    screen_->Init();
    EXPECT_EQ(screen_->lblTip->text(), "left: {0 MB");
    screen_->refreshDownloadUpdateView(0.5f, 1024.f, 1.f);
    EXPECT_EQ(screen_->lblTipOld->text(), "left: {0 MB");
    screen_->refreshUpdateView(0.5f, 1);
    EXPECT_EQ(screen_->lblTipOld->text(), "{5}% done");
    // The search text leaves out the first letter so that it matches both "Error" and "error".
    EXPECT_FALSE(console.Contains("rror"));
}

TEST_F(DownloadScreen, TheComicTurnsPagesOnItsAnimatorAndEndsInTheCarousel) {
    screen_->Play(false);
    engine::Animator& anim = *Comic().animator;
    struct Step {
        const char* press;  // "next", "previous" or "" (the clock only)
        double seconds;
        // The page changes at the press, while the old page's hide is still running. The state and
        // the next show name tell how far the animation has followed.
        int page;
        const char* state;
        const char* nextShow;
    };
    // The steps run on from each other on one clock. After "next" and 0.2 s, another 0.4 s passes
    // the hide event at 0.45 s and leaves p1Show at about 0.15 s. The following 0.8 s takes it to
    // about 0.95 s, past its end event at 0.9 s, so page 2 is chosen without a press. Changing one
    // duration shifts every later row.
    const Step steps[] = {
        {"previous", 0.1, 0, "p0Show", ""},  // page -1 is page 0: nothing
        {"next", 0.2, 1, "p0Hide", "p1Show"},
        {"", 0.4, 1, "p1Show", ""},           // the hide animation's end shows page 1
        {"", 0.8, 2, "p1Hide", "p2Show"},     // page 1's own end event moves on
        {"", 0.5, 2, "p2Show", ""},
        {"previous", 0.6, 1, "p1Show", ""},
        {"next", 0.6, 2, "p2Show", ""},
        {"next", 0.1, 3, "p2Hide", "Exit"},
        {"next", 0.1, 3, "p2Hide", "Exit"},   // while the last hide runs nothing changes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.press) + " then " + std::to_string(s.seconds) + " s");
        if (std::string(s.press) == "next") toolkit::UICamera::Tap(&screen_->btnNext->gameObject());
        if (std::string(s.press) == "previous") toolkit::UICamera::Tap(&screen_->btnPrevious->gameObject());
        engine::Engine::Advance(s.seconds, 0.05);
        EXPECT_EQ(Comic().RecentPage(), s.page);
        EXPECT_EQ(anim.currentState(), s.state);
        EXPECT_EQ(Comic().nextShowAnimationName, s.nextShow);
    }
    // Only about 0.2 s of the last hide have run here, so the carousel must still be hidden. The
    // next 0.5 s passes the event at 0.45 s, and that event swaps the comic for the carousel.
    EXPECT_FALSE(screen_->loopScrollView->gameObject().activeSelf());
    engine::Engine::Advance(0.5, 0.05);
    EXPECT_FALSE(Comic().gameObject().activeSelf());
    EXPECT_TRUE(screen_->loopScrollView->gameObject().activeSelf());
    EXPECT_EQ(Comic().nextShowAnimationName, "Exit") << "the marker stays after the end";
    EXPECT_EQ(Line(0), "one-a");
}

TEST_F(DownloadScreen, CarouselButtonsCentreTheNeighbourOrGoBackToTheComic) {
    screen_->Play(false);
    EndComic();
    ASSERT_TRUE(screen_->loopScrollView->gameObject().activeSelf());
    struct Case {
        int from;
        const char* button;
        int centred;    // -1: back to the comic
        int comicPage;  // the page it comes back to
    };
    // With four cards, "next" on card 3 and "previous" on card 0 leave the carousel, the first to
    // the comic's page 0 and the second to its last page, 2. The row that returns to page 2 stands
    // last because EndComic counts its presses from the first page. For rows that stay among the
    // cards the comic page is not read.
    const Case cases[] = {{0, "next", 1, 0}, {2, "next", 3, 0}, {3, "previous", 2, 0}, {1, "previous", 0, 0}, {3, "next", -1, 0}, {0, "previous", -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.button);
        if (!screen_->loopScrollView->gameObject().activeSelf()) EndComic();
        screen_->centerOnChild->CenterOn(&screen_->zipPlayerDic.at(c.from)->transform());
        // Checked before the clock moves: centring has to set the current index at once, as the
        // button press that follows goes by it.
        ASSERT_EQ(screen_->curPlayerIndex, c.from);
        toolkit::UICamera::Tap(&(std::string(c.button) == "next" ? screen_->btnNext : screen_->btnPrevious)->gameObject());
        engine::Engine::Advance(0.6, 0.05);
        if (c.centred >= 0) {
            EXPECT_EQ(screen_->curPlayerIndex, c.centred);
            EXPECT_EQ(screen_->centerOnChild->centeredObject()->name(), std::to_string(c.centred));
            EXPECT_TRUE(screen_->loopScrollView->gameObject().activeSelf());
        } else {
            EXPECT_FALSE(screen_->loopScrollView->gameObject().activeSelf());
            EXPECT_TRUE(Comic().gameObject().activeSelf());
            EXPECT_EQ(Comic().RecentPage(), c.comicPage);
        }
    }
}

TEST_F(DownloadScreen, ACardPlaysTheRowItsLastRowNamesAndTheFirstForAnUnknownOne) {
    screen_->Play(false);
    EndComic();
    struct Case {
        int position;
        std::vector<std::string> lines;  // after the centring, then after each press of the replay button
    };
    // Role 1: "one-a" names row 1, "one-b" names row 5 (past the end). Role 2: "two" names row -1.
    // The carousel's start played "one-a" on the first card.
    EXPECT_EQ(Line(0), "one-a");
    // Rows count from 0 within a role. On card 0 "one-a" was played last and names row 1, so
    // centring plays "one-b"; that names row 5 of two, so the next play falls back to "one-a", and
    // then "one-b" comes again. Card 2's only row names row 0, which is itself.
    const Case cases[] = {{0, {"one-b", "one-a", "one-b"}}, {1, {"two", "two"}}, {2, {"three", "three"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        testsupport::ConsoleCapture console;
        // Centring counts as a play even for card 0, which is already in the centre. Later plays
        // come from the replay button, which acts on the centred card.
        screen_->centerOnChild->CenterOn(&screen_->zipPlayerDic.at(c.position)->transform());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            if (i > 0) toolkit::UICamera::Tap(&screen_->btnClickFme->gameObject());
            EXPECT_EQ(Line(c.position), c.lines[i]) << "play " << i;
        }
        EXPECT_EQ(console.Contains("animId -1 of role 2 refused"), c.position == 1);
    }
}

TEST_F(DownloadScreen, CardsShowTheirRowAndShortRowsAreLeftOut) {
    // Six strings went in and the one with three cells is not counted.
    EXPECT_EQ(screen_->dataCtrl->dataCnt, 5);
    screen_->Play(false);
    EndComic();
    ZipPlayerCtrl& one = *screen_->zipPlayerDic.at(0);
    EXPECT_EQ(one.lblName1()->text(), "");
    EXPECT_EQ(one.lblName2()->text(), "Name1");
    EXPECT_EQ(one.sprNameBg1()->spriteName(), "back_download_name_1");
    EXPECT_EQ(one.sprNameBg2()->spriteName(), "sprite_dialog_man_1");
    EXPECT_EQ(one.sprIntro()->spriteName(), "intro_1");
    EXPECT_FALSE(one.lblIntro()->gameObject().activeSelf());
    EXPECT_EQ(one.texHand()->material(), nullptr);
    EXPECT_EQ(one.saMouth()->totalFrame, 0) << "no mouth frames without the optional cells";

    ZipPlayerCtrl& three = *screen_->zipPlayerDic.at(2);
    // Card 3 has to be centred first so that its row is the one being played. The expected width
    // 50 is the first number of the cell "50#60#1#2", and the two mouth frames come from "m1#m2".
    screen_->centerOnChild->CenterOn(&three.transform());
    ASSERT_NE(three.oneData(), nullptr);
    EXPECT_EQ(three.oneData()->handPicPath, "hand3");
    EXPECT_FLOAT_EQ(three.oneData()->handPicWidth, 50);
    EXPECT_EQ(three.oneData()->mouthAnimPathList, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(three.saMouth()->totalFrame, 2);
}

TEST_F(DownloadScreen, TheHelpButtonOpensTheChatWithThePlayersNameAndId) {
    Com::Vossa::Framework::Utils::Util::SetString("GameUserName", "Ada", false);
    Com::Vossa::Framework::Utils::Util::SetString("GameUserAccountID", "42", false);
    // The record may hold calls from earlier tests, so it is emptied before the press and the
    // count of one belongs to this press alone.
    sdks::CustomerService::Record().Clear();
    screen_->Play(false);
    toolkit::UICamera::Tap(&screen_->btnHelp->gameObject());
    const auto calls = sdks::CustomerService::Record().CallsOf("showConversation");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"Ada", "42", "", "1"}));
}

TEST_F(DownloadScreen, PanelsTakeTheScreensDepthAndKeepTheirOwnLastDigit) {
    auto depth = [&](const char* path) {
        // An empty path stands for the screen itself, which is not its own child.
        engine::GameObject* go = path[0] ? screen_->gameObject().FindChild(path) : &screen_->gameObject();
        return go->GetComponent<toolkit::UIPanel>()->depth();
    };
    // The depth is the base plus the panel's last digit: 100 + 3 for the screen, and 100 + 5 for
    // the game panel, whose 15 gives up its tens. With the base 200 the screen comes to 203, while
    // cur_depth keeps the base without the digit.
    EXPECT_EQ(depth(""), 103);
    EXPECT_EQ(depth("ZipGamePanel"), 105);
    EXPECT_EQ(depth("ZipGamePanel/ZipScrollPanel"), 0) << "the carousel was hidden when the depths were set";
    screen_->SetDepth(200, &screen_->gameObject());
    EXPECT_EQ(depth(""), 203);
    EXPECT_EQ(screen_->cur_depth, 200);
}

TEST_F(DownloadScreen, PlayingWithoutTheVideoStartsTheComicAgainFromItsFirstPage) {
    screen_->Play(false);
    toolkit::UICamera::Tap(&screen_->btnNext->gameObject());
    engine::Engine::Advance(0.6, 0.05);
    ASSERT_EQ(Comic().RecentPage(), 1);
    // Called in the middle of the comic, on page 1 with its show running. The restart has to reset
    // the page number, the animator's state and which page object is active, and each of the three
    // is checked.
    screen_->PlayNoVideo(false);
    engine::Engine::Advance(0.1, 0.05);
    EXPECT_EQ(Comic().RecentPage(), 0);
    EXPECT_EQ(Comic().animator->currentState(), "p0Show");
    EXPECT_TRUE(screen_->zipGamePanel->activeSelf());
    EXPECT_TRUE(Comic().gameObject().FindChild("page0")->activeSelf());
    EXPECT_FALSE(Comic().gameObject().FindChild("page1")->activeSelf());
}

TEST_F(DownloadScreen, APagesEventsPlayItsMusicAndOnlyTheClipsItHas) {
    toolkit::UISoundPlayer::Instance().Clear();
    screen_->Play(false);
    // Runs past page 0's last event at 0.4 s. The music comes from the page's own clip and not
    // from the event's argument, which is just the word "ignored". Of the three voice events only
    // index 1 has a clip, the second in the list.
    engine::Engine::Advance(0.6, 0.05);
    auto* page = Comic().gameObject().FindChild("page0")->GetComponent<ZipSceneSingleManga>();
    EXPECT_TRUE(page->adSrc()->isPlaying());
    EXPECT_FLOAT_EQ(page->adSrc()->volume, 0.7f);
    EXPECT_EQ(page->adSrc()->clip()->name(), "page_bgm.wav");
    const auto& plays = toolkit::UISoundPlayer::Instance().plays();
    ASSERT_EQ(plays.size(), 1u) << "index 2 is past the clips and -1 before them";
    EXPECT_EQ(plays[0].clip, "voice_b.wav");
}

TEST_F(DownloadScreen, OnTallScreensTheCameraMovesByHalfTheExtraHeightAndTheOldBackgroundGrows) {
    toolkit::UIRoot* root = toolkit::UIRoot::list().front();
    root->manualWidth = 750;
    root->manualHeight = 1334;
    engine::Transform& camera = ui_->UICamera()->transform();
    struct Case {
        int width, height;
        bool enabled;
        float y, background;
    };
    // 1080 × 2400: (2400 / 1080 · 750 − 1334) / 2 = 166.33; the screen is 1.25 times the target's height.
    for (const Case c : {Case{1080, 1920, true, -5, 1}, Case{1080, 2400, true, 166.333f, 1.25f}, Case{1080, 2400, false, 0, 1.25f}}) {
        SCOPED_TRACE(std::to_string(c.height) + (c.enabled ? " on" : " off"));
        engine::Screen::SetResolution(c.width, c.height);
        // The camera starts at -5 so that the three outcomes differ: -5 means it was left alone,
        // 166.33 that it was moved and 0 that it was put back. Scale and position are reset
        // because every case runs Init on the same screen, and the resolution must be set before
        // that.
        camera.localPosition = {0, -5, 0};
        screen_->texBg->localScale = {1, 1, 1};
        screen_->Init();
        screen_->SetCameraAdaptOffset(c.enabled);
        EXPECT_NEAR(camera.localPosition.y, c.y, 0.01);
        EXPECT_NEAR(screen_->texBg->localScale.x, c.background, 0.001);
    }
}

TEST_F(DownloadScreen, ACardsMouthMovesForTheLengthOfItsVoice) {
    screen_->Play(false);
    EndComic();
    ZipPlayerCtrl& three = *screen_->zipPlayerDic.at(2);  // role 3: a one-second voice, two mouth frames
    screen_->centerOnChild->CenterOn(&three.transform());
    // Halfway through the one-second voice both sound and mouth are running. Another 0.7 s brings
    // the clock to 1.2 s, past the voice's end, which is what stops the mouth.
    engine::Engine::Advance(0.5, 0.05);
    EXPECT_TRUE(three.saMouth()->isPlaying);
    EXPECT_TRUE(three.adSrc()->isPlaying());
    engine::Engine::Advance(0.7, 0.05);
    EXPECT_FALSE(three.saMouth()->isPlaying);
    EXPECT_TRUE(three.sa()->isPlaying) << "the eyes go on";

    // Hidden, the card keeps its mouth as it is.
    screen_->centerOnChild->CenterOn(&three.transform());
    engine::Engine::Advance(0.2, 0.05);
    three.gameObject().SetActive(false);
    // Called on the inactive card while its second play is only 0.2 s in, so the voice's end
    // cannot be what decides the result.
    three.StopMouth();
    EXPECT_TRUE(three.saMouth()->isPlaying);
}

}  // namespace

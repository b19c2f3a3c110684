/*
 * Fills the engine's type registry with this room's components, pairing each C++ type with the
 * string it is registered under. The whole list sits in one lambda behind a once flag, so the
 * registry is touched by the first completed call and not by later ones. A component such as
 * Shield or StartPanel describes its members in its own static Bind; this list only ties type and
 * name together.
 */
#include "ui/RegisterTypes.h"

#include <mutex>

#include "platform/engine/TypeBuilder.h"
#include "ui/AnimatedWidgets.h"
#include "ui/BaseLua.h"
#include "ui/LayoutComponents.h"
#include "ui/MsgBox.h"
#include "ui/MsgTips.h"
#include "ui/MusicManager.h"
#include "ui/Shield.h"
#include "ui/StartPanel.h"
#include "ui/StuckChecker.h"
#include "ui/TestBlocker.h"
#include "ui/UILoopScrollView.h"
#include "ui/TestDownload.h"
#include "ui/UIManager.h"
#include "ui/model/LAppModelProxy.h"
#include "ui/VideoManager.h"
#include "ui/VideoPlayerCtrl.h"
#include "ui/ZipSceneCards.h"
#include "ui/ZipSceneCtrl.h"
#include "ui/ZipSceneManga.h"

namespace Com::Vossa::Framework::UI {

void RegisterTypes() {
    static std::once_flag once;
    // Callers on other threads wait here until the first run has finished, so none returns to a
    // half-filled registry. If the lambda throws, the flag stays unset and the next call starts
    // again from the first entry.
    std::call_once(once, [] {
        using engine::Register;
        // The names are plain strings that the compiler can't check against the types: renaming a
        // class leaves its registered name as it was.
        Register<BaseLua>("Com.Vossa.Framework.BaseLua");
        Register<MsgBox>("Com.Vossa.Framework.MsgBox");
        // Name and C++ type differ here: the type is MsgBoxRetNames, the registered name ends in
        // MsgBoxRet.
        Register<MsgBoxRetNames>("Com.Vossa.Framework.MsgBoxRet");
        Register<MsgTip>("Com.Vossa.Framework.MsgTip");
        Register<MsgTips>("Com.Vossa.Framework.MsgTips");
        Register<Shield>("Com.Vossa.Framework.Shield");
        Register<Manager::UIManager>("Com.Vossa.Framework.Manager.UIManager");
        Register<Manager::MusicManager>("Com.Vossa.Framework.Manager.MusicManager");
        Register<Manager::VideoManager>("Com.Vossa.Framework.Manager.VideoManager");
        // Registered without a prefix although the class lives in the Manager namespace.
        Register<Manager::AudioSourceEventPlayer>("AudioSourceEventPlayer");
        Register<Utils::StuckChecker>("Com.Vossa.Framework.Utils.StuckChecker");
        // The leading :: starts the lookup at global scope, so a type of the same name in an
        // enclosing namespace can't be picked instead.
        Register<::StartPanel>("StartPanel");
        Register<::LoopScrollViewItem>("LoopScrollViewItem");
        Register<::UILoopScrollView>("UILoopScrollView");
        Register<::UIWrapGrid>("UIWrapGrid");
        Register<::UISimpleWrapContent>("UISimpleWrapContent");
        Register<::UIFreeSizeGrid>("UIFreeSizeGrid");
        Register<::UIFreeSizePanel>("UIFreeSizePanel");
        Register<::UIScaleOnCenterChild>("UIScaleOnCenterChild");
        Register<::ObjectReference>("ObjectReference");
        Register<::SpriteAnim>("SpriteAnim");
        Register<::UILabelEx>("UILabelEx");
        Register<::UICDSlider>("UICDSlider");
        Register<::UIProgressEx>("UIProgressEx");
        Register<::TweenRadial>("TweenRadial");
        Register<::UICullTransition>("UICullTransition");
        Register<::AnimationPlayer>("AnimationPlayer");
        Register<::AnimationPlayerEvent>("AnimationPlayerEvent");
        Register<::AnimationReseter>("AnimationReseter");
        Register<::AnimatorWatchDog>("AnimatorWatchDog");
        Register<::UIAnimationEvent>("UIAnimationEvent");
        Register<::UIAchvAnim>("UIAchvAnim");
        Register<::BGEnterAnim>("BGEnterAnim");
        Register<::ProgressController>("ProgressController");
        Register<::PlaySoundEx>("PlaySoundEx");
        Register<::BezierManager>("BezierManager");
        Register<::TestBlocker>("TestBlocker");
        Register<::LAppModel>("LAppModel");
        Register<::LAppModelProxy>("LAppModelProxy");
        Register<::Live2dStatic>("Live2dStatic");
        Register<::L2DColorConvertUtil>("L2DColorConvertUtil");
        Register<::VideoPlayerCtrl>("VideoPlayerCtrl");
        Register<::ZipSceneDataCtrl>("ZipSceneDataCtrl");
        Register<::ZipPlayerCtrl>("ZipPlayerCtrl");
        Register<::ZipSceneSingleManga>("ZipSceneSingleManga");
        Register<::ZipSceneMangaCtrl>("ZipSceneMangaCtrl");
        Register<::ZipSceneCtrl>("ZipSceneCtrl");
#if VOSSA_DEVELOPER_PANELS
        // TestDownload's members are compiled under this same switch, so the two conditions must
        // stay alike.
        Register<::TestDownload>("TestDownload");
#endif
    });
}

}  // namespace Com::Vossa::Framework::UI

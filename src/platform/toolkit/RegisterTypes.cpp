/*
 * Enters the toolkit's types in the engine's type registry, each under an explicit name. All the
 * calls sit in one lambda run through std::call_once, so several threads may ask for registration
 * at the same time and each returns only when the list is complete.
 */
#include "platform/toolkit/RegisterTypes.h"

#include <mutex>

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Font.h"
#include "platform/toolkit/SpringPanel.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/TypewriterEffect.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UICenterOnChild.h"
#include "platform/toolkit/UIDragDropItem.h"
#include "platform/toolkit/UIDragScrollView.h"
#include "platform/toolkit/UIDrawCall.h"
#include "platform/toolkit/UIEffect.h"
#include "platform/toolkit/UIEventListener.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIInput.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIPlaySound.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UIRect.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UIScrollView.h"
#include "platform/toolkit/UISprite.h"
#include "platform/toolkit/UITexture.h"
#include "platform/toolkit/UITools.h"
#include "platform/toolkit/UITweener.h"
#include "platform/toolkit/UIWidget.h"

namespace toolkit {

void RegisterTypes() {
    static std::once_flag once;
    // If a Register call throws, the flag stays unset and the exception reaches the caller; the
    // next call then starts again from the first type, including those already entered.
    std::call_once(once, [] {
        using engine::Register;
        // The qualified name leaves plain "Font" free, and Font::Bind marks the type hidden as
        // well.
        Register<Font>("Toolkit.Font");
        // UIFont::Bind names engine::Component as its base, one reason why the engine's own types
        // have to be registered beforehand.
        Register<UIFont>("UIFont");
        Register<UIRect>("UIRect");
        Register<UIWidget>("UIWidget");
        Register<UILabel>("UILabel");
        Register<UISprite>("UISprite");
        Register<UITexture>("UITexture");
        Register<UIEffect>("UIEffect");
        Register<UIDrawCall>("UIDrawCall");
        Register<UIPanel>("UIPanel");
        Register<UIRoot>("UIRoot");
        Register<UICamera>("UICamera");
        Register<UIButton>("UIButton");
        Register<UIEventListener>("UIEventListener");
        Register<UIInput>("UIInput");
        Register<UIGrid>("UIGrid");
        Register<UIScrollView>("UIScrollView");
        Register<UICenterOnChild>("UICenterOnChild");
        Register<UIDragScrollView>("UIDragScrollView");
        Register<UIDragDropContainer>("UIDragDropContainer");
        Register<UIDragDropItem>("UIDragDropItem");
        Register<UIPlaySound>("UIPlaySound");
        Register<UIProgressBar>("UIProgressBar");
        Register<UISlider>("UISlider");
        Register<UITweener>("UITweener");
        Register<TweenAlpha>("TweenAlpha");
        Register<TweenPosition>("TweenPosition");
        Register<TweenScale>("TweenScale");
        Register<TweenColor>("TweenColor");
        Register<TweenSlider>("TweenSlider");
        Register<TypewriterEffect>("TypewriterEffect");
        Register<SpringPanel>("SpringPanel");
        // A type added to this list goes below its base. The string is the registered name and
        // does not follow when the class is renamed.
        Register<UITools>("UITools");
    });
}

}  // namespace toolkit

#pragma once
// What the UI room's test program registers first, and so do the programs of the rooms above it:
// the content room's set-up, the UI room's types, the scripts' way to the UI manager, and the
// game's click rules on every button.
#include "content/ProgramSetup.h"
#include "platform/engine/TypeBuilder.h"
#include "ui/ButtonClicks.h"
#include "ui/RegisterTypes.h"
#include "ui/UiFixture.h"

namespace uitest {

inline void SetUpProgram() {
    contenttest::SetUpProgram();
    Com::Vossa::Framework::UI::RegisterTypes();
    engine::Register<uitest::ScriptLookup>("Com.Vossa.Framework.Utils.ioo");
    Com::Vossa::Framework::UI::InstallButtonClickRules();
}

}  // namespace uitest

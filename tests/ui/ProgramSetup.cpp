// The UI room's tests: the content room's set-up, then the UI room's types, the scripts' way to the
// UI manager, and the game's click rules on every button.
#include "support/ProgramSetup.h"

#include "content/ProgramSetup.h"
#include "platform/engine/TypeBuilder.h"
#include "ui/ButtonClicks.h"
#include "ui/RegisterTypes.h"
#include "ui/UiFixture.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    contenttest::SetUpProgram();
    Com::Vossa::Framework::UI::RegisterTypes();
    engine::Register<uitest::ScriptLookup>("Com.Vossa.Framework.Utils.ioo");
    Com::Vossa::Framework::UI::InstallButtonClickRules();
});

}  // namespace

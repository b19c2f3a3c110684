#pragma once
// The game's click rules for toolkit buttons (see ButtonClicks.cpp).
namespace Com::Vossa::Framework::UI {

// Makes every toolkit button dispatch its clicks by the game's rules; App::Setup installs them
// once per process (a second call changes nothing).
void InstallButtonClickRules();

}  // namespace Com::Vossa::Framework::UI

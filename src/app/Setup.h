#pragma once
// The program's one-time set-up, before it builds a scene, runs the player or opens a script state.
namespace Com::Vossa::Framework::App {

// Registers every room's types (RegisterAllTypes), installs the game's button click rules, the
// host's app-start hook and the ports' app side. Safe to call again: later calls do nothing.
void Setup();

}  // namespace Com::Vossa::Framework::App

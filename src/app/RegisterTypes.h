#pragma once
// Registration of every script-visible and template-visible type of the program.
namespace Com::Vossa::Framework::App {

// The app room's own types (the game manager, the platform adapter, ioo); the rooms below must
// have registered theirs. Runs once per process (later calls do nothing).
void RegisterTypes();

// Every room's RegisterTypes, bottom up: engine, toolkit, core, net, content, ui, account, then
// this room's. Runs once per process; App::Setup calls it.
void RegisterAllTypes();

}  // namespace Com::Vossa::Framework::App

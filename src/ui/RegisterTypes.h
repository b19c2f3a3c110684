#pragma once
// The ui room's components in the type registry: the layer stack, dialogs, toasts and guards.
namespace Com::Vossa::Framework::UI {

// Registers them; runs once per process (later calls do nothing). The engine's types must be
// registered already.
void RegisterTypes();

}  // namespace Com::Vossa::Framework::UI

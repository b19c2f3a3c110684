#pragma once
// The net room's components in the type registry.
namespace Com::Vossa::Framework::Net {

// Registers them; runs once per process (later calls do nothing). The engine's types must be
// registered already.
void RegisterTypes();

}  // namespace Com::Vossa::Framework::Net

#pragma once
// The content room's managers and bundle helpers in the type registry.
namespace Com::Vossa::Framework::Content {

// Registers them; runs once per process (later calls do nothing). The engine's types must be
// registered already.
void RegisterTypes();

}  // namespace Com::Vossa::Framework::Content

#pragma once
// The account client's types in the type registry, and its result codes as a script enum.
namespace Vossa::EngineSDK {

// Registers them; runs once per process (later calls do nothing). The engine's types must be
// registered already.
void RegisterTypes();

}  // namespace Vossa::EngineSDK

#pragma once
// The toolkit's widgets, tweens and helpers in the type registry.
namespace toolkit {

// Registers them, bases first; runs once per process (later calls do nothing). The engine's types
// must be registered already (engine::RegisterTypes).
void RegisterTypes();

}  // namespace toolkit

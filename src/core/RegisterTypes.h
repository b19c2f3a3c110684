#pragma once
// The core room's types in the type registry: the utilities the scripts call and the type lookups.
namespace Com::Vossa::Framework::Core {

// Registers them; runs once per process (later calls do nothing).
void RegisterTypes();

}  // namespace Com::Vossa::Framework::Core

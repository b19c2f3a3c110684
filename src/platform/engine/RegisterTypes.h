#pragma once
// The engine's types in the type registry: scene objects, components and assets.
namespace engine {

// Registers them, bases first; runs once per process (later calls do nothing). App::Setup runs it
// before the rooms above, whose types derive from these.
void RegisterTypes();

}  // namespace engine

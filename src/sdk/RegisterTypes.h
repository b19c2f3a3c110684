#pragma once
namespace Com::Vossa::Framework::Sdk {

// Registers the SDK room's types for the scripts, once.
void RegisterTypes();

}  // namespace Com::Vossa::Framework::Sdk

#pragma once
namespace uikit {
// Registers the UI kit's component types (once; later calls do nothing).
void RegisterTypes();
}  // namespace uikit

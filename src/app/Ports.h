#pragma once
// The app room's side of the ports that the rooms below declare (GameHost, Presentation,
// ContentAccess): each finds the manager that answers through ioo at the moment of the call, so a
// manager destroyed and replaced is followed, and falls back to the port's own default when the
// manager is absent.
namespace Com::Vossa::Framework::App {

// Installs every port; a second call changes nothing.
void InstallPorts();

}  // namespace Com::Vossa::Framework::App

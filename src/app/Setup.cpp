/*
 * Prepares the program by registering all types first, then installing click rules, start hook and
 * ports.
 */
#include "app/Setup.h"

#include "app/Ports.h"
#include "app/RegisterTypes.h"
#include "platform/host/Activity.h"
#include "ui/ButtonClicks.h"

namespace Com::Vossa::Framework::App {

void Setup() {
    RegisterAllTypes();
    UI::InstallButtonClickRules();
    host::InstallAppStartHook();
    InstallPorts();
}

}  // namespace Com::Vossa::Framework::App

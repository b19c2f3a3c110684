#pragma once
// What the rooms below the UI ask of the screen: the loading veil, the input lock, toasts and the
// UI scale. The app room installs the UI manager's side at start-up; until then (and when no UI
// manager exists) the default logs what would have been shown and the scale is 1. Main thread.
#include <cstdint>
#include <string>

#include "core/Port.h"

namespace Com::Vossa::Framework {

class IPresentation {
public:
    virtual ~IPresentation() = default;
    // The veil over the screen, its spinner after `delay` seconds.
    virtual void ShowLoading(float delay) = 0;
    virtual void HideLoading() = 0;
    // Input off and on again.
    virtual void DisableControl() = 0;
    virtual void EnableControl() = 0;
    // A toast of the given template type.
    virtual void PopMsg(const std::string& text, int32_t type) = 0;
    // The UI root's pixel-size adjustment; 1 while there is no UI root.
    virtual float Scaling() const = 0;
};

using Presentation = Port<IPresentation>;
template <>
IPresentation& Port<IPresentation>::Default();

}  // namespace Com::Vossa::Framework

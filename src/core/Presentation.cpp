#include "core/Presentation.h"

#include "core/Debugger.h"

namespace Com::Vossa::Framework {

namespace {

class NoScreen final : public IPresentation {
public:
    void ShowLoading(float) override { Debugger::Log("ShowLoading: no UI manager"); }
    void HideLoading() override { Debugger::Log("HideLoading: no UI manager"); }
    void DisableControl() override { Debugger::Log("DisableControl: no UI manager"); }
    void EnableControl() override { Debugger::Log("EnableControl: no UI manager"); }
    void PopMsg(const std::string& text, int32_t type) override { Debugger::Log("PopMsg({0}) without a UI manager: {1}", false, type, text); }
    float Scaling() const override { return 1.0f; }
};

}  // namespace

template <>
IPresentation& Port<IPresentation>::Default() {
    static NoScreen none;
    return none;
}

}  // namespace Com::Vossa::Framework

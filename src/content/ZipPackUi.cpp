#include "content/ZipPackUi.h"

#include "core/Debugger.h"

namespace Com::Vossa::Framework {

namespace {

class NoZipUi final : public IZipPackUi {
public:
    bool ShowOkBox(const std::string& content, std::function<void()>) override {
        Debugger::Log("ShowOkBox without a UI manager: " + content);
        return false;
    }
    void DestroyAllMsgBox() override {}
    engine::Component* CreateUpdateZipPanel() override {
        Debugger::Log("CreateUpdateZipPanel: no game manager");
        return nullptr;
    }
};

}  // namespace

template <>
IZipPackUi& Port<IZipPackUi>::Default() {
    // Built on the first call and kept until exit.
    static NoZipUi none;
    return none;
}

}  // namespace Com::Vossa::Framework

#pragma once
// The component on the scene object "PlatformAdapter": the receiver of every string message the
// host activity sends back. It parses the file-read answer and the HTTP answer and passes every
// other message on to the component that handles it. When its object is created it asks for the
// configuration file; at its first frame it runs the start-up wait. Not visible to the scripts.
//
// Messages:
//   OnReadFileBack   "name|contents": split at the first "|"; the contents go to the callback
//                    registered for the name with ReadFileReplies.
//   OnHttpBack       "HttpRetCode:" code "HttpRetData:" data "HttpExtData:" tag. The tag is what
//                    follows the last "HttpExtData:", so a body holding the marker cannot re-route
//                    the answer. A code that is not a decimal int32 counts as the failure -1.
//                    A tag beginning "vossasdk" belongs to the account client; any other tag is
//                    the scripts' request key, and the answer is queued as a network event: the
//                    data when the code is 0, else the code's decimal text.
// Neither file contents nor HTTP bodies are logged. Main thread.
#include <string>

#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

class PlatformAdapter : public engine::Component {
public:
    PlatformAdapter();

    void OnReadFileBack(const std::string& message);
    void OnHttpBack(const std::string& message);
    void OnInitBack(const std::string& text);
    void OnLoginBack(const std::string& text);
    void OnGotUserInfoBack(const std::string& text);
    void OnLogoutBack(const std::string& text);
    void OnSwitchAccountBack(const std::string& text);
    void OnPayBack(const std::string& text);
    void OnRequestProductBack(const std::string& text);
    void OnShareBack(const std::string& text);
    void OnQuitBack(const std::string& text);
    void OnNotchBack(const std::string& text);
    void OnSafeAreaChangedBack(const std::string& text);
    void OnGetRegistrationTokenBack(const std::string& token);

    void Awake() override;
    // ---- start-up hook: the first frame runs the start-up wait ----
    void Start() override;
    // The wait for the configuration and the call into the game manager; defined with the start-up
    // chain (PlatformAdapterStartup.cpp).
    void StartupWait();

    static void Bind(engine::TypeBuilder<PlatformAdapter>& b);
};

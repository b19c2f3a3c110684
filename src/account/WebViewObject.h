#pragma once
// The in-game web view, as the account client uses it: a URL, a load that completes (or fails), a
// page that sends messages ("scheme://path?query"), insets per orientation, and showing. Here it
// is a recorder: what the view was told is kept, and tests (or a later real view) complete the
// load and deliver page messages.
#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Vossa::EngineSDK {

struct WebViewMessage {
    std::string rawMessage;
    std::string scheme;
    std::string path;
    std::string query;
    // Splits "scheme://path?query"; a text without "://" is all path.
    static WebViewMessage Parse(const std::string& raw);
};

struct WebViewInsets {
    int top = 0, left = 0, bottom = 0, right = 0;
};

enum class WebViewOrientation { Portrait = 0, Landscape = 1 };

class WebViewObject : public engine::Component {
public:
    std::function<void(bool success, const std::string& errorText)> onLoadComplete;
    std::function<void(const WebViewMessage& message)> onMessage;
    std::function<WebViewInsets(WebViewOrientation orientation)> insetsFor;

    std::string url;
    bool loading = false;
    bool visible = false;
    bool fade = false;
    float showDuration = 0;

    void Load() { loading = true; }
    void Show(bool withFade, bool edgeTransition, float duration) {
        (void)edgeTransition;
        fade = withFade;
        showDuration = duration;
        visible = true;
    }

    // The page side.
    void CompleteLoad(bool success, const std::string& errorText = {});
    void ReceivePageMessage(const std::string& raw);

    static void Bind(engine::TypeBuilder<WebViewObject>& b);
};

}  // namespace Vossa::EngineSDK

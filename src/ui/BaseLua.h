#pragma once
// The component on each UI layer object that forwards the layer's life cycle to the global script
// table named like the object ("OnInit", "Start", "OnShow", "OnHide", "OnRefresh",
// "OnEscapeKeyDown", "Destroy"). Script errors are logged, never passed on.
#include <optional>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Variant.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework {

class BaseLua : public engine::Component {
public:
    std::string resPath;
    bool isPop = false;
    bool isValid = false;
    // Whether the last CallMethod raised a script error.
    bool lastCallFailed = false;

    const std::string& ResPath() const { return resPath; }
    bool IsPop() const { return isPop; }
    // Bound, a script host exists and the table named like the object exists.
    bool IsValid() const;

    // Binds the layer: "GameManager.OnWillInit"(pop), the table's transform and gameObject, "OnInit".
    void OnInit(const std::string& path, bool pop);
    // Removes "(Clone)" from the object's name and calls "Start".
    void StartStep();
    // The results of name.func(), or nullopt when not bound or the call failed.
    std::optional<std::vector<engine::Variant>> CallMethod(const std::string& func);
    // "Destroy", the table's fields cleared, a garbage collection; at most once per binding.
    void Destroy();
    void DelayCall(Callback func, float delay);
    void CancelAllCall();

    void Start() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<BaseLua>& b);
};

}  // namespace Com::Vossa::Framework

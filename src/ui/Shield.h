#pragma once
// Blocks input while its object is enabled (DisablePanel through UIManager), once the UI manager and
// the message root ("Msg" tag) exist.
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::UI {

class Shield : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    static void Bind(engine::TypeBuilder<Shield>& b);
};

}  // namespace Com::Vossa::Framework::UI

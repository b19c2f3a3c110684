#pragma once
// Managers that start-up initialises right after adding them to the "GameManager" object.
namespace Com::Vossa::Framework::Manager {

class IManagerInit {
public:
    virtual ~IManagerInit() = default;
    virtual void Init() = 0;
};

}  // namespace Com::Vossa::Framework::Manager

#pragma once
// A renderer: draws its object with its shared materials (nothing is drawn here). Before every
// render of an enabled renderer on an active object the engine calls the renderer's will-render
// handlers (components that write per-render material values subscribe there). The render runs
// once a frame, after LateUpdate and before the end-of-frame routines.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

namespace engine {

template <class T>
class TypeBuilder;

class Renderer : public Component {
public:
    // The first shared material, or null.
    Material* sharedMaterial() const;
    void set_sharedMaterial(Material* m);
    std::vector<Material*> sharedMaterials() const;
    void set_sharedMaterials(const std::vector<Material*>& materials);

    // handler runs before each render while owner is alive; one subscription per owner.
    void OnWillRender(Component& owner, std::function<void()> handler);
    void StopWillRender(Component& owner);
    int renderCount() const { return renders_; }

    // The render of one frame: every enabled renderer on an active object, oldest first.
    static void RenderAll();

    void OnEnable() override;
    void OnDisable() override;

    static void Bind(TypeBuilder<Renderer>& b);

private:
    struct WillRender {
        Ref<Component> owner;
        std::function<void()> handler;
    };
    void Render();

    std::vector<Ref<Material>> materials_;
    std::vector<WillRender> willRender_;
    int renders_ = 0;
};

}  // namespace engine

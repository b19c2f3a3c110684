/*
 * Keeps a process-wide list of enabled renderers and, once per frame, calls the will-render
 * handlers of those on active objects. OnEnable and OnDisable maintain the list, and RenderAll
 * walks a copy of it and hands each usable renderer to Render. The handlers are tied to an owner
 * component and are skipped while that owner is dead or inactive.
 */
#include "platform/engine/Renderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

namespace {
std::vector<Ref<Renderer>>& Enabled() {
    static std::vector<Ref<Renderer>> renderers;
    return renderers;
}
}  // namespace

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }

// Replaces slot 0 and leaves later slots alone; an empty list grows to one slot first, because
// front() needs an element.
void Renderer::set_sharedMaterial(Material* m) {
    if (materials_.empty()) materials_.emplace_back();
    materials_.front() = Ref<Material>(m);
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    for (const auto& m : materials_) out.push_back(m.get());
    return out;
}

void Renderer::set_sharedMaterials(const std::vector<Material*>& materials) {
    materials_.clear();
    for (Material* m : materials) materials_.emplace_back(m);
}

void Renderer::OnWillRender(Component& owner, std::function<void()> handler) {
    StopWillRender(owner);
    willRender_.push_back({Ref<Component>(owner), std::move(handler)});
}

void Renderer::StopWillRender(Component& owner) {
    // Entries of dead owners go in the same sweep, so the list does not collect them.
    std::erase_if(willRender_, [&](const WillRender& w) { return !w.owner || w.owner.get() == &owner; });
}

void Renderer::Render() {
    ++renders_;
    // A handler may subscribe or leave; walk a copy.
    std::vector<WillRender> handlers = willRender_;
    for (auto& w : handlers)
        if (w.owner && w.owner->isActiveAndEnabled()) w.handler();
}

void Renderer::RenderAll() {
    // A handler may enable or disable renderers, which edits Enabled() and would invalidate
    // iterators into it.
    std::vector<Ref<Renderer>> renderers = Enabled();
    for (auto& r : renderers)
        if (r && r->isActiveAndEnabled()) r->Render();
    std::erase_if(Enabled(), [](const Ref<Renderer>& r) { return !r; });
}

void Renderer::OnEnable() { Enabled().emplace_back(this); }

void Renderer::OnDisable() {
    std::erase_if(Enabled(), [this](const Ref<Renderer>& r) { return !r || r.get() == this; });
}

void Renderer::Bind(TypeBuilder<Renderer>& b) {
    b.Base<Component>().AsComponent();
}

}  // namespace engine

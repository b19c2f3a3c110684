#pragma once
// A widget for effects drawn by their own renderer (particles and the like) inside clipped panels.
// Panels leave widgets of exactly this type out of their draw calls. Instead the effect gives its
// renderer a private copy of the material and, before every render, writes the clip rectangles of
// its panel and of every clipping panel above it into that copy, as the clipped shaders read them:
//
//   _TransMatrix     own panel's world-to-local × the effect's local-to-world
//   _ClipRange<i>    (-cx/hx, -cy/hy, 1/hx, 1/hy) for clip level i (centre c, half size h)
//   _ClipArgs<i>     (sharpness x, sharpness y, sin(-a), cos(-a)), a the level's z rotation
//                    relative to the own panel; sharpness h/softness, or 1000 without softness
//
// for levels 0 to 3 (deeper levels are not passed). A clipping panel above the own one is moved
// into the own panel's frame; only z rotation is supported there, other rotations log a warning.
// After each enable the widget re-registers with its panel in the next two renders, so the panel
// takes its depth into account.
#include <array>
#include <memory>
#include <string>

#include "platform/toolkit/UIWidget.h"

namespace engine {
class Material;
class Renderer;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIEffect : public UIWidget {
public:
    static constexpr int kMaxClipLevels = 4;
    // Shader property names, looked up again whenever an effect is created.
    static std::array<std::string, kMaxClipLevels> ClipRange;
    static std::array<std::string, kMaxClipLevels> ClipArgs;
    static std::string TransMatrix;

    UIEffect();
    ~UIEffect() override;

    int count = 0;

    engine::Object* material() const override;
    void set_material(engine::Object* m) override;
    engine::Object* mainTexture() const override;
    void set_mainTexture(engine::Object*) override;
    std::string shader() const override;
    void set_shader(const std::string&) override;

    // The effect's material copy; null until made.
    engine::Material* mMat() const { return mMat_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UIEffect>& b);

private:
    void WillRender();
    engine::Renderer* renderer() const;

    std::unique_ptr<engine::Material> mMat_;
};

}  // namespace toolkit

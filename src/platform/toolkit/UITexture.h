#pragma once
// A widget showing one texture (any engine asset stands for a texture or material here).
//
// Besides its own texture and material it can take them from asset bundles that the scripts
// loaded: mMatPath names a material asset, mTexPaths texture assets (mTexProps the material
// properties they are meant for). The toolkit reaches the bundles through the hooks the content
// layer installs (SetBundleAssets); without hooks the paths find nothing.
// - When the widget is created (while the application runs) it closes the bundle files of mMatPath
//   and of every texture path; the loaded assets stay.
// - material: its own when set; else the asset of mMatPath, looked up once and remembered; when
//   that material has no "_MainTex", the i-th property of mTexProps gets the asset of the i-th
//   texture path (pairs up to the shorter list).
// - mainTexture: its own when set; else, with no material path, the asset of the first texture
//   path; else the material's "_MainTex", or none.
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/UIWidget.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UITexture : public UIWidget {
public:
    struct BundleAssets {
        // The loaded asset of a bundle path, or null.
        std::function<engine::Object*(const std::string& path)> getAsset;
        // Closes a bundle's file and keeps its loaded assets.
        std::function<void(const std::string& path)> unloadBundle;
    };
    static void SetBundleAssets(BundleAssets hooks);

    bool mManualRelation = false;  // kept for the scripts
    std::string mMatPath;
    std::vector<std::string> mTexProps;
    std::vector<std::string> mTexPaths;
    Vector4 uvRect{0, 0, 1, 1};
    // The part (0..1) shown, for textures that fill like countdowns.
    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float v) { fillAmount_ = Clamp01(v); }

    engine::Object* material() const override;
    void set_material(engine::Object* m) override;
    engine::Object* mainTexture() const override;
    void set_mainTexture(engine::Object* t) override;
    std::string shader() const override { return shader_; }
    void set_shader(const std::string& s) override;

    void Awake() override;

    static void Bind(engine::TypeBuilder<UITexture>& b);

private:
    engine::Ref<engine::Object> material_;
    engine::Ref<engine::Object> texture_;
    mutable engine::Ref<engine::Object> bundleMaterial_;
    std::string shader_;
    float fillAmount_ = 1;
};

}  // namespace toolkit

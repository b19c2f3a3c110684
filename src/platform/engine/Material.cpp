/*
 * Keeps each kind of property in its own map by name, so a float and a texture may share a name
 * without clashing. Reading a name that was never set yields a default and leaves the maps
 * unchanged.
 */
#include "platform/engine/Material.h"

#include <algorithm>

#include "platform/engine/Assets.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

// Textures are copied as handles, so both materials refer to the same texture objects. hideFlags_
// and writes_ are not carried over: the copy reports a writeCount() of 0 until its first Set call.
std::unique_ptr<Material> Material::CopyOf(const Material& source) {
    auto copy = std::make_unique<Material>(source.shader());
    copy->set_name(source.name());
    copy->renderQueue_ = source.renderQueue_;
    copy->keywords_ = source.keywords_;
    copy->floats_ = source.floats_;
    copy->vectors_ = source.vectors_;
    copy->matrices_ = source.matrices_;
    copy->textures_ = source.textures_;
    return copy;
}

void Material::EnableKeyword(const std::string& keyword) {
    // Enabling a keyword twice keeps one entry, in the order of first enabling.
    if (!IsKeywordEnabled(keyword)) keywords_.push_back(keyword);
}

bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

float Material::GetFloat(const std::string& name) const {
    // find, not operator[], which would insert the name and make HasProperty true after a mere
    // read.
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

Material::Vector Material::GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector{} : it->second;
}

Material::Matrix Material::GetMatrix(const std::string& name) const {
    auto it = matrices_.find(name);
    // A missing matrix reads as the identity, not as zeros.
    return it == matrices_.end() ? Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} : it->second;
}

Object* Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

// Asks whether a name was set, not what it holds: a texture set to null still counts.
bool Material::HasProperty(const std::string& name) const {
    return floats_.contains(name) || vectors_.contains(name) || matrices_.contains(name) || textures_.contains(name);
}

void Material::Bind(TypeBuilder<Material>& b) {
    b.ReadOnly("shader", &Material::shader)
        .Method("SetFloat", [](Material& m, const std::string& n, float v) { m.SetFloat(n, v); })
        .Method("GetFloat", [](Material& m, const std::string& n) { return m.GetFloat(n); })
        .Method("SetTexture", [](Material& m, const std::string& n, Object* t) { m.SetTexture(n, t); })
        .Method("GetTexture", [](Material& m, const std::string& n) { return m.GetTexture(n); })
        .Method("HasProperty", [](Material& m, const std::string& n) { return m.HasProperty(n); });
}

}  // namespace engine

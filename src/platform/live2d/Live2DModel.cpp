/*
 * Parses model JSON into lookup tables keyed by id, then serves and changes the current parameter
 * values and part opacities. A load either yields a complete model or null. Parameter writes go
 * through ParamFor and end in a clamp to the range of that parameter. Set, add and mult all start
 * from the present value, so a host that applies them every frame brackets them with loadParam and
 * saveParam to keep the effects from piling up.
 */
#include "platform/live2d/Live2DModel.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/Texture.h"

namespace live2d {

namespace {
// Stands for an open range end, and seeds the search for the smallest and largest coordinate in
// loadModel.
constexpr float kUnbounded = std::numeric_limits<float>::max();
}

std::unique_ptr<Live2DModel> Live2DModel::loadModel(std::string_view bytes) {
    // With exceptions turned off here, malformed text gives a discarded value, which fails the
    // is_object test below.
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (!j.is_object() || !j.contains("canvas") || !j["canvas"].is_object()) return nullptr;
    auto m = std::make_unique<Live2DModel>();
    try {
        m->canvasWidth_ = j["canvas"].value("width", 0.f);
        m->canvasHeight_ = j["canvas"].value("height", 0.f);
        if (m->canvasWidth_ <= 0 || m->canvasHeight_ <= 0) return nullptr;
        m->renderMode_ = j.value("render_mode", 0);
        for (const auto& p : j.value("parameters", nlohmann::json::array())) {
            float lo = p.value("min", -kUnbounded), hi = p.value("max", kUnbounded);
            // The default is pulled into the range too: min 1 and max 10 with no default gives 1,
            // not 0.
            float def = std::clamp(p.value("default", 0.f), lo, hi);
            m->params_[p.at("id").get<std::string>()] = {lo, hi, def, def};
        }
        for (const auto& p : j.value("parts", nlohmann::json::array()))
            m->parts_[p.at("id").get<std::string>()] = p.value("opacity", 1.f);
        for (const auto& d : j.value("drawables", nlohmann::json::array())) {
            const auto& pts = d.at("points");
            if (!pts.is_array() || pts.empty()) return nullptr;
            // The box starts inside out, so the first point sets all four edges. Points (1, 5) and
            // (3, 2) give left 1, top 2, right 3, bottom 5. An empty point list would leave it
            // inverted, hence the refusal above.
            Rect r{kUnbounded, kUnbounded, -kUnbounded, -kUnbounded};
            for (const auto& pt : pts) {
                float x = pt.at(0).get<float>(), y = pt.at(1).get<float>();
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
            m->drawables_[d.at("id").get<std::string>()] = r;
        }
    } catch (const nlohmann::json::exception&) {
        // A missing id or a field of the wrong type lands here and drops the whole model.
        return nullptr;
    }
    return m;
}

Live2DModel::Param& Live2DModel::ParamFor(const std::string& id) {
    auto it = params_.find(id);
    if (it == params_.end()) it = params_.emplace(id, Param{-kUnbounded, kUnbounded, 0, 0}).first;
    return it->second;
}

float Live2DModel::getParamFloat(const std::string& id) const {
    auto it = params_.find(id);
    return it == params_.end() ? 0.f : it->second.value;
}

void Live2DModel::setParamFloat(const std::string& id, float v, float weight) {
    Param& p = ParamFor(id);
    p.value = std::clamp(p.value + (v - p.value) * weight, p.min, p.max);
}

void Live2DModel::addToParamFloat(const std::string& id, float v, float weight) {
    Param& p = ParamFor(id);
    p.value = std::clamp(p.value + v * weight, p.min, p.max);
}

// The weight blends the factor, not the result, between 1 and v: v 3 at weight 0.5 multiplies by
// 2, and weight 0 changes nothing.
void Live2DModel::multParamFloat(const std::string& id, float v, float weight) {
    Param& p = ParamFor(id);
    p.value = std::clamp(p.value * (1 + (v - 1) * weight), p.min, p.max);
}

void Live2DModel::loadParam() {
    // Before the first save the current values (defaults and initial values) are the start.
    if (saved_.empty()) return;
    // A parameter that came into being after the last save has no saved value and falls back to
    // its default.
    for (auto& [id, p] : params_) {
        auto it = saved_.find(id);
        p.value = it == saved_.end() ? p.def : it->second;
    }
}

void Live2DModel::saveParam() {
    for (const auto& [id, p] : params_) saved_[id] = p.value;
}

float Live2DModel::getPartsOpacity(const std::string& id) const {
    auto it = parts_.find(id);
    return it == parts_.end() ? 0.f : it->second;
}

// An id the model data did not list gets an entry here; until then getPartsOpacity reports 0 for
// it.
void Live2DModel::setPartsOpacity(const std::string& id, float opacity) { parts_[id] = std::clamp(opacity, 0.f, 1.f); }

std::optional<Rect> Live2DModel::getDrawableBounds(const std::string& id) const {
    auto it = drawables_.find(id);
    if (it == drawables_.end()) return std::nullopt;
    return it->second;
}

void Live2DModel::setTexture(int slot, engine::Texture2D* texture) { textures_[slot] = texture; }

engine::Texture2D* Live2DModel::getTexture(int slot) const {
    auto it = textures_.find(slot);
    return it == textures_.end() ? nullptr : it->second.get();
}

}  // namespace live2d

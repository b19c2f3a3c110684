#pragma once
// The runtime model: what one model data file describes (canvas size, parameters with ranges and
// defaults, parts with opacities, drawables with their points in canvas coordinates) and the
// current values of its parameters. Nothing is rendered; drawing records the matrix it was given.
//
// Model data is JSON of our own:
//   {"canvas": {"width": W, "height": H}, "render_mode": 0,
//    "parameters": [{"id": ..., "min": ..., "max": ..., "default": ...}],
//    "parts": [{"id": ..., "opacity": 1}],
//    "drawables": [{"id": ..., "part": ..., "points": [[x, y], ...]}]}
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/live2d/Matrix44.h"

namespace engine {
class Texture2D;
}

namespace live2d {

struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class Live2DModel {
public:
    // Null when the bytes are not model data.
    static std::unique_ptr<Live2DModel> loadModel(std::string_view bytes);

    float getCanvasWidth() const { return canvasWidth_; }
    float getCanvasHeight() const { return canvasHeight_; }
    // 1: the host draws the model itself during its update.
    int getRenderMode() const { return renderMode_; }

    // Parameters named by no model data are made on first use, with no range.
    float getParamFloat(const std::string& id) const;
    // value' = value + (v - value) * weight, clamped to the range.
    void setParamFloat(const std::string& id, float v, float weight = 1);
    void addToParamFloat(const std::string& id, float v, float weight = 1);
    void multParamFloat(const std::string& id, float v, float weight = 1);
    bool hasParam(const std::string& id) const { return params_.count(id) != 0; }
    void loadParam();
    void saveParam();

    float getPartsOpacity(const std::string& id) const;
    void setPartsOpacity(const std::string& id, float opacity);

    // The bounding box of a drawable's points, in canvas coordinates.
    std::optional<Rect> getDrawableBounds(const std::string& id) const;

    void setTexture(int slot, engine::Texture2D* texture);
    engine::Texture2D* getTexture(int slot) const;
    std::size_t textureCount() const { return textures_.size(); }

    void setMatrix(const L2DMatrix44& m) { matrix_ = m; }
    const L2DMatrix44& getMatrix() const { return matrix_; }
    void update() { ++updateCount_; }
    void draw() { ++drawCount_; }
    int updateCount() const { return updateCount_; }
    int drawCount() const { return drawCount_; }

private:
    struct Param {
        float min, max, def, value;
    };
    Param& ParamFor(const std::string& id);
    float canvasWidth_ = 0, canvasHeight_ = 0;
    int renderMode_ = 0;
    std::map<std::string, Param> params_;
    std::map<std::string, float> saved_;
    std::map<std::string, float> parts_;
    std::map<std::string, Rect> drawables_;
    std::map<int, engine::Ref<engine::Texture2D>> textures_;
    L2DMatrix44 matrix_;
    int updateCount_ = 0, drawCount_ = 0;
};

}  // namespace live2d

/*
 * Builds the runtime model and its motions, expressions, physics and pose from bytes the host
 * supplies, and tests points against the model's drawables. The model has to be loaded before its
 * textures, since a texture given without a model is ignored.
 */
#include "platform/live2d/L2DBaseModel.h"

namespace live2d {

bool L2DBaseModel::loadModelData(std::string_view bytes) {
    auto m = Live2DModel::loadModel(bytes);
    if (!m) return false;
    // Replaced only after a successful parse, so bad bytes leave the earlier model and matrix in
    // place.
    live2DModel = std::move(m);
    modelMatrix = L2DModelMatrix(live2DModel->getCanvasWidth(), live2DModel->getCanvasHeight());
    return true;
}

void L2DBaseModel::loadTexture(int slot, engine::Texture2D* texture) {
    if (live2DModel) live2DModel->setTexture(slot, texture);
}

std::shared_ptr<AMotion> L2DBaseModel::loadMotion(std::string_view bytes) { return Live2DMotion::loadMotion(bytes); }

bool L2DBaseModel::loadExpression(const std::string& name, std::string_view bytes) {
    auto e = L2DExpressionMotion::loadJson(bytes);
    if (!e) return false;
    for (auto& [n, m] : expressions)
        if (n == name) {
            // A reloaded name keeps its position in the load order.
            m = std::move(e);
            return true;
        }
    expressions.emplace_back(name, std::move(e));
    return true;
}

bool L2DBaseModel::loadPhysics(std::string_view bytes) {
    physics = L2DPhysics::load(bytes);
    return physics != nullptr;
}

bool L2DBaseModel::loadPose(std::string_view bytes) {
    pose = L2DPose::load(bytes);
    return pose != nullptr;
}

// Expressions, motions, physics and pose stay loaded.
void L2DBaseModel::releaseModel() {
    live2DModel.reset();
    mainMotionManager.stopAllMotions();
    expressionManager.stopAllMotions();
    mouthMotionManager.stopAllMotions();
    initialized = false;
}

bool L2DBaseModel::hitTestSimple(const std::string& drawId, float x, float y) const {
    if (!live2DModel) return false;
    auto r = live2DModel->getDrawableBounds(drawId);
    if (!r) return false;
    // The point is taken back through the model matrix, because the bounds are in the model's own
    // coordinates.
    return r->Contains(modelMatrix.invertTransformX(x), modelMatrix.invertTransformY(y));
}

}  // namespace live2d

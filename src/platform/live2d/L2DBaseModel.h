#pragma once
// The base a model host builds on: the runtime model and what plays on it. Loading takes bytes the
// host has read; the host decides where files come from.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/live2d/Live2DModel.h"
#include "platform/live2d/Matrix44.h"
#include "platform/live2d/Motion.h"
#include "platform/live2d/Support.h"

namespace live2d {

class L2DBaseModel {
public:
    virtual ~L2DBaseModel() = default;

    Live2DModel* getLive2DModel() const { return live2DModel.get(); }
    L2DModelMatrix& getModelMatrix() { return modelMatrix; }
    bool isInitialized() const { return initialized; }
    void setInitialized(bool v) { initialized = v; }
    bool isUpdating() const { return updating; }
    void setUpdating(bool v) { updating = v; }

    // False (and nothing kept) when the bytes are not model data; sets the model matrix.
    bool loadModelData(std::string_view bytes);
    void loadTexture(int slot, engine::Texture2D* texture);
    // Null when the bytes are not a motion.
    std::shared_ptr<AMotion> loadMotion(std::string_view bytes);
    bool loadExpression(const std::string& name, std::string_view bytes);
    bool loadPhysics(std::string_view bytes);
    bool loadPose(std::string_view bytes);
    void releaseModel();

    void setLipSync(bool v) { lipSync = v; }
    bool getLipSync() const { return lipSync; }
    void setLipSyncValue(float v) { lipSyncValue = v; }
    float getLipSyncValue() const { return lipSyncValue; }
    void setAccel(float x, float y, float z) {
        accelX = x;
        accelY = y;
        accelZ = z;
    }
    void setDrag(float x, float y) {
        dragX = x;
        dragY = y;
    }

    // (x, y) in the model matrix's space; hits when it falls in the drawable's bounding box.
    bool hitTestSimple(const std::string& drawId, float x, float y) const;

    std::unique_ptr<Live2DModel> live2DModel;
    L2DModelMatrix modelMatrix;
    // In the order they were loaded.
    std::vector<std::pair<std::string, std::shared_ptr<AMotion>>> expressions;
    std::map<std::string, std::shared_ptr<AMotion>> motions;
    L2DMotionManager mainMotionManager;
    L2DMotionManager expressionManager;
    L2DMotionManager mouthMotionManager;
    std::unique_ptr<L2DEyeBlink> eyeBlink;
    std::unique_ptr<L2DPhysics> physics;
    std::unique_ptr<L2DPose> pose;
    bool initialized = false, updating = false;
    bool lipSync = false;
    float lipSyncValue = 0;
    float accelX = 0, accelY = 0, accelZ = 0;
    float dragX = 0, dragY = 0;
    long long startTimeMSec = 0;
};

}  // namespace live2d

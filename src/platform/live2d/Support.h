#pragma once
// The runtime's switch and clock, and the small inputs a model host feeds: eye blink, a smoothed
// drag target, an accelerometer smoother, physics and pose.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace live2d {

class Live2DModel;

class Live2D {
public:
    static void init();
    static void dispose();
    static bool initialized();
};

// The runtime's clock in milliseconds: the engine's scaled frame time.
class UtSystem {
public:
    static double getUserTimeMSec();
};

// Closes and opens both eyes every few seconds.
class L2DEyeBlink {
public:
    static constexpr double kIntervalMsec = 4000, kClosingMsec = 100, kClosedMsec = 50, kOpeningMsec = 150;
    void updateParam(Live2DModel& model, double nowMsec);

private:
    enum class State { First, Interval, Closing, Closed, Opening };
    State state_ = State::First;
    double stateStart_ = 0, nextBlink_ = 0;
};

// A point that follows its target smoothly, each axis in [-1, 1].
class L2DTargetPoint {
public:
    // How far behind the point is after one second: it closes 1 - e^(-kRate t) of the gap.
    static constexpr double kRate = 8;
    void set(float x, float y);
    void update(double nowMsec);
    float getX() const { return x_; }
    float getY() const { return y_; }

private:
    float x_ = 0, y_ = 0, targetX_ = 0, targetY_ = 0;
    double last_ = -1;
};

// Smooths the device's acceleration and measures how hard it is being shaken.
class AccelerationHelper {
public:
    void setCurAccel(float x, float y, float z);
    void update();
    float getShake() const { return shake_; }
    void resetShake() { shake_ = 0; }
    float getAccelX() const { return x_; }
    float getAccelY() const { return y_; }
    float getAccelZ() const { return z_; }

private:
    float curX_ = 0, curY_ = 0, curZ_ = 0, lastX_ = 0, lastY_ = 0, lastZ_ = 0;
    float x_ = 0, y_ = 0, z_ = 0, shake_ = 0;
    bool first_ = true;
};

// Pendulums driven by parameters, moving other parameters. JSON:
//   {"physics_hair": [{"setup": {"length", "regist", "mass"},
//                      "src": [{"id", "ptype": "x" | "y" | "angle", "scale", "weight"}],
//                      "targets": [{"id", "ptype", "scale", "weight"}]}]}
class L2DPhysics {
public:
    static std::unique_ptr<L2DPhysics> load(std::string_view bytes);
    void updateParam(Live2DModel& model, double nowMsec);

private:
    struct Io {
        std::string id;
        float scale, weight;
    };
    struct Hair {
        float length, regist, mass;
        std::vector<Io> src, targets;
        float angle = 0, velocity = 0;
    };
    std::vector<Hair> hair_;
    double last_ = -1;
};

// Groups of parts of which one at a time is shown. JSON:
//   {"fade_in": ms, "parts_visible": [{"group": [{"id", "link": [ids]}]}]}
// In each group the last part made visible (opacity 0.5 or more) stays shown, the others fade out.
class L2DPose {
public:
    static std::unique_ptr<L2DPose> load(std::string_view bytes);
    void updateParam(Live2DModel& model, double nowMsec);

private:
    struct Part {
        std::string id;
        std::vector<std::string> links;
    };
    std::vector<std::vector<Part>> groups_;
    std::vector<std::size_t> shown_;
    std::map<std::string, float> written_;
    double fadeMsec_ = 500, last_ = -1;
};

}  // namespace live2d

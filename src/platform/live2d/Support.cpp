/*
 * Holds the runtime's on/off flag and clock, and the helpers that turn elapsed time into motion on
 * a model. The timed helpers remember when they last ran or changed state and take the current
 * time as an argument, so each wants one call per frame from one clock. Eye blink, physics and
 * pose write straight to the model; the target point and the acceleration helper only keep values
 * for the host to read. Physics and pose also read the model, so their place in the frame relative
 * to motions matters.
 */
#include "platform/live2d/Support.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/Time.h"
#include "platform/live2d/Live2DModel.h"

namespace live2d {

namespace {
bool gInitialized = false;
}

void Live2D::init() { gInitialized = true; }
void Live2D::dispose() { gInitialized = false; }
bool Live2D::initialized() { return gInitialized; }

double UtSystem::getUserTimeMSec() { return engine::Time::time() * 1000.0; }

// Each call makes at most one state change, and the openness comes from the state held on entry.
// With a first call at 0, closing starts at 4000, the eyes are half open at 4050 and shut at 4100,
// opening starts at 4150 and ends at 4300, and the next blink is due at 8300, given calls at those
// times.
void L2DEyeBlink::updateParam(Live2DModel& model, double now) {
    float open = 1;
    switch (state_) {
        case State::First:
            state_ = State::Interval;
            nextBlink_ = now + kIntervalMsec;
            break;
        case State::Interval:
            if (now >= nextBlink_) {
                state_ = State::Closing;
                stateStart_ = now;
            }
            break;
        case State::Closing:
            open = 1 - static_cast<float>(std::min(1.0, (now - stateStart_) / kClosingMsec));
            if (now - stateStart_ >= kClosingMsec) {
                state_ = State::Closed;
                stateStart_ = now;
            }
            break;
        case State::Closed:
            open = 0;
            if (now - stateStart_ >= kClosedMsec) {
                state_ = State::Opening;
                stateStart_ = now;
            }
            break;
        case State::Opening:
            open = static_cast<float>(std::min(1.0, (now - stateStart_) / kOpeningMsec));
            if (now - stateStart_ >= kOpeningMsec) {
                state_ = State::Interval;
                nextBlink_ = now + kIntervalMsec;
            }
            break;
    }
    // Written at full weight on every call, also between blinks, so this replaces eye values set
    // earlier in the frame.
    model.setParamFloat("PARAM_EYE_L_OPEN", open);
    model.setParamFloat("PARAM_EYE_R_OPEN", open);
}

void L2DTargetPoint::set(float x, float y) {
    targetX_ = std::clamp(x, -1.f, 1.f);
    targetY_ = std::clamp(y, -1.f, 1.f);
}

void L2DTargetPoint::update(double now) {
    double dt = last_ < 0 ? 0 : std::max(0.0, now - last_) / 1000.0;
    last_ = now;
    // The exponential makes the result independent of frame rate for a resting target: two 50 ms
    // steps leave e^-0.4 * e^-0.4 = e^-0.8 of the gap, the same as one 100 ms step. The first call
    // has no elapsed time and moves nothing.
    float k = static_cast<float>(1 - std::exp(-kRate * dt));
    x_ += (targetX_ - x_) * k;
    y_ += (targetY_ - y_) * k;
}

void AccelerationHelper::setCurAccel(float x, float y, float z) {
    curX_ = x;
    curY_ = y;
    curZ_ = z;
}

void AccelerationHelper::update() {
    // The first reading becomes both the previous and the smoothed value, so starting up does not
    // register as a shake.
    if (first_) {
        lastX_ = x_ = curX_;
        lastY_ = y_ = curY_;
        lastZ_ = z_ = curZ_;
        first_ = false;
    }
    // The shake measure is the jerk between readings, fading by a tenth per reading.
    shake_ = shake_ * 0.9f + std::fabs(curX_ - lastX_) + std::fabs(curY_ - lastY_) + std::fabs(curZ_ - lastZ_);
    lastX_ = curX_;
    lastY_ = curY_;
    lastZ_ = curZ_;
    // Moves 0.3 of the remaining gap per call, whatever the time between calls: a step from 0 to 1
    // reads 0.3, then 0.51.
    x_ += (curX_ - x_) * 0.3f;
    y_ += (curY_ - y_) * 0.3f;
    z_ += (curZ_ - z_) * 0.3f;
}

std::unique_ptr<L2DPhysics> L2DPhysics::load(std::string_view bytes) {
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (!j.is_object()) return nullptr;
    auto p = std::make_unique<L2DPhysics>();
    try {
        for (const auto& h : j.value("physics_hair", nlohmann::json::array())) {
            Hair hair;
            const auto& s = h.at("setup");
            hair.length = s.value("length", 1.f);
            hair.regist = s.value("regist", 0.5f);
            hair.mass = s.value("mass", 1.f);
            // Both are divisors in updateParam, so zero must not get through, and a negative value
            // would reverse the forces.
            if (hair.length <= 0 || hair.mass <= 0) return nullptr;
            for (const auto& io : h.value("src", nlohmann::json::array()))
                hair.src.push_back({io.at("id").get<std::string>(), io.value("scale", 1.f), io.value("weight", 1.f)});
            for (const auto& io : h.value("targets", nlohmann::json::array()))
                hair.targets.push_back({io.at("id").get<std::string>(), io.value("scale", 1.f), io.value("weight", 1.f)});
            p->hair_.push_back(std::move(hair));
        }
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
    return p;
}

void L2DPhysics::updateParam(Live2DModel& model, double now) {
    // Steps are capped at 0.1 s, so a long pause does not throw the pendulum; the rest of the gap
    // is dropped. The first call has a step of 0 and writes the targets from the resting angle.
    double dt = last_ < 0 ? 0 : std::min(0.1, std::max(0.0, now - last_) / 1000.0);
    last_ = now;
    // Pendulums run in file order, so one can read a parameter that an earlier one has just moved.
    for (Hair& h : hair_) {
        float drive = 0;
        for (const Io& s : h.src) drive += model.getParamFloat(s.id) * s.scale * s.weight;
        // A damped spring pulling the pendulum towards the angle its drive asks for.
        float accel = ((drive - h.angle) / h.length - h.regist * h.velocity) / h.mass;
        // Velocity is updated first and the angle uses the new value, which keeps the spring
        // steadier than the reverse order. With drive 10, length 1, regist 0.5, mass 1 and steps
        // of 0.1 s, the angle goes 0.1, then 0.294.
        h.velocity += accel * static_cast<float>(dt);
        h.angle += h.velocity * static_cast<float>(dt);
        for (const Io& t : h.targets) model.setParamFloat(t.id, h.angle * t.scale, t.weight);
    }
}

std::unique_ptr<L2DPose> L2DPose::load(std::string_view bytes) {
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (!j.is_object()) return nullptr;
    auto p = std::make_unique<L2DPose>();
    try {
        p->fadeMsec_ = j.value("fade_in", 500.0);
        for (const auto& g : j.value("parts_visible", nlohmann::json::array())) {
            std::vector<Part> group;
            for (const auto& part : g.at("group")) {
                Part pt{part.at("id").get<std::string>(), {}};
                for (const auto& l : part.value("link", nlohmann::json::array())) pt.links.push_back(l.get<std::string>());
                group.push_back(std::move(pt));
            }
            // Empty groups are dropped so that index 0, the initial choice in shown_, exists in
            // each group kept.
            if (!group.empty()) p->groups_.push_back(std::move(group));
        }
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
    p->shown_.assign(p->groups_.size(), 0);
    return p;
}

void L2DPose::updateParam(Live2DModel& model, double now) {
    double dt = last_ < 0 ? 0 : std::max(0.0, now - last_);
    // Must be read before last_ is overwritten. On the first call each group shows its first part
    // and hides the others, whatever the model held.
    bool first = last_ < 0;
    last_ = now;
    // The share of a full fade covered by this call: 50 ms of a 500 ms fade moves opacity by 0.1.
    // A fade of zero or less switches at once.
    float step = fadeMsec_ <= 0 ? 1.f : static_cast<float>(dt / fadeMsec_);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        auto& group = groups_[g];
        // A part raised by someone else (a motion) since our last write is the one to show.
        for (std::size_t i = group.size(); i-- > 0;) {
            auto w = written_.find(group[i].id);
            float o = model.getPartsOpacity(group[i].id);
            if (!first && o >= 0.5f && (w == written_.end() || w->second != o)) {
                shown_[g] = i;
                break;
            }
        }
        for (std::size_t i = 0; i < group.size(); ++i) {
            float o = model.getPartsOpacity(group[i].id);
            if (first) o = i == shown_[g] ? 1.f : 0.f;
            else o = i == shown_[g] ? std::min(1.f, o + step) : std::max(0.f, o - step);
            model.setPartsOpacity(group[i].id, o);
            // Reads the value back after the model's clamp, so the exact float comparison above
            // holds until somebody else changes it.
            written_[group[i].id] = model.getPartsOpacity(group[i].id);
            // Linked parts copy the opacity of their owner; they are not recorded and cannot
            // change which part is shown.
            for (const auto& l : group[i].links) model.setPartsOpacity(l, o);
        }
    }
}

}  // namespace live2d

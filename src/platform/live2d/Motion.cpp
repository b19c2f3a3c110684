/*
 * Reads motions and expressions and plays them onto a model with fades. A queue entry gets its
 * start time at its first updateParam, which then works out a fade weight and hands it with the
 * elapsed time to the motion's updateParamExe. Starting a motion only marks the older entries;
 * their new end is set at the next update. Times passed to one queue must come from the same
 * millisecond clock.
 */
#include "platform/live2d/Motion.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/live2d/Live2DModel.h"

namespace live2d {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Accepts text only if strtof consumes all of it, so "1x" fails, as do empty text, infinities and
// NaN. The copy into a string supplies the terminator strtof needs. On failure out may already
// have been written.
bool ParseFloat(std::string_view s, float& out) {
    std::string text(Trim(s));
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

std::atomic<int> gNextEntry{1};

}  // namespace

std::shared_ptr<Live2DMotion> Live2DMotion::loadMotion(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    auto m = std::make_shared<Live2DMotion>();
    while (!bytes.empty()) {
        std::size_t nl = bytes.find('\n');
        // When the last line has no newline, nl is npos and substr takes the rest. Trim also
        // removes the carriage return of CRLF files.
        std::string_view line = Trim(bytes.substr(0, nl));
        bytes = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
        if (line.empty() || line.front() == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) return nullptr;
        std::string_view key = Trim(line.substr(0, eq)), value = line.substr(eq + 1);
        // The key cannot be empty here: the line was trimmed and its first character is not '=',
        // so front() is valid.
        if (key.front() == '$') {
            float v = 0;
            // The number is checked before the name, so even an unknown setting must carry a
            // numeric value.
            if (!ParseFloat(value, v)) return nullptr;
            if (key == "$fps") {
                if (v <= 0) return nullptr;
                m->fps_ = v;
            } else if (key == "$fadein") {
                m->setFadeIn(static_cast<int>(v));
            } else if (key == "$fadeout") {
                m->setFadeOut(static_cast<int>(v));
            }
            continue;  // settings of later formats are skipped
        }
        Curve c;
        if (key.starts_with("VISIBLE:")) {
            c.visibility = true;
            key.remove_prefix(8);
        }
        // Ids are plain names; anything else is a file we do not understand.
        for (char ch : key)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-' && ch != '.') return nullptr;
        c.id = std::string(key);
        while (true) {
            std::size_t comma = value.find(',');
            float v = 0;
            // An empty item fails to parse, so "A=" and "A=1," are both refused. Each stored curve
            // therefore has at least one value, which updateParamExe relies on when it calls
            // back().
            if (!ParseFloat(value.substr(0, comma), v)) return nullptr;
            c.values.push_back(v);
            if (comma == std::string_view::npos) break;
            value = value.substr(comma + 1);
        }
        // The longest curve sets the length of the motion; three frames at 30 fps last 100 ms.
        m->frames_ = std::max(m->frames_, c.values.size());
        m->curves_.push_back(std::move(c));
    }
    return m;
}

double Live2DMotion::getDurationMSec() const { return static_cast<double>(frames_) * 1000.0 / fps_; }

void Live2DMotion::updateParamExe(Live2DModel& model, double msec, float weight) {
    // At 30 fps, 50 ms is frame 1.5, so a curve 0,10,20 gives 10 + (20 - 10) * 0.5 = 15.
    double frame = std::max(0.0, msec * fps_ / 1000.0);
    for (const Curve& c : curves_) {
        std::size_t i = static_cast<std::size_t>(frame);
        float v;
        // Past its last value a curve holds it, which lets short curves run beside longer ones.
        if (i + 1 >= c.values.size()) {
            v = c.values.back();
        } else {
            float t = static_cast<float>(frame - static_cast<double>(i));
            v = c.values[i] + (c.values[i + 1] - c.values[i]) * t;
        }
        // Part opacity is written outright, without the fade weight.
        if (c.visibility) model.setPartsOpacity(c.id, v);
        else model.setParamFloat(c.id, v, weight);
    }
}

std::shared_ptr<L2DExpressionMotion> L2DExpressionMotion::loadJson(std::string_view bytes) {
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (!j.is_object()) return nullptr;
    auto e = std::make_shared<L2DExpressionMotion>();
    try {
        e->setFadeIn(j.value("fade_in", 1000));
        e->setFadeOut(j.value("fade_out", 1000));
        for (const auto& p : j.value("params", nlohmann::json::array())) {
            std::string calc = p.value("calc", "add");
            Calc c = calc == "mult" ? Calc::Mult : calc == "set" ? Calc::Set : Calc::Add;
            // An unknown calc was mapped to Add just above, so it has to be refused here before
            // the item is stored.
            if (calc != "add" && calc != "mult" && calc != "set") return nullptr;
            e->items_.push_back({p.at("id").get<std::string>(), p.at("val").get<float>(), c});
        }
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
    return e;
}

// Add and Mult work on the value the parameter holds at the call. Run every frame without a
// loadParam in between, an add of 0.5 would give 0.5, then 1, up to the range limit.
void L2DExpressionMotion::updateParamExe(Live2DModel& model, double, float weight) {
    for (const Item& it : items_) {
        switch (it.calc) {
            case Calc::Add: model.addToParamFloat(it.id, it.value, weight); break;
            case Calc::Mult: model.multParamFloat(it.id, it.value, weight); break;
            case Calc::Set: model.setParamFloat(it.id, it.value, weight); break;
        }
    }
}

int MotionQueueManager::startMotion(std::shared_ptr<AMotion> motion) {
    // A null motion is turned away before the others are told to fade, so what is playing goes on
    // undisturbed.
    if (!motion) return -1;
    for (Entry& e : entries_) e.fadeOutAsked = true;
    int number = gNextEntry.fetch_add(1);
    entries_.push_back({std::move(motion), number});
    return number;
}

bool MotionQueueManager::isFinished(int entryNumber) const {
    return std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.number == entryNumber; });
}

bool MotionQueueManager::updateParam(Live2DModel& model, double now) {
    bool updated = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = *it;
        AMotion& m = *e.motion;
        // A negative start marks an entry not yet updated, so time between startMotion and the
        // first update does not count. A negative duration leaves end at -1, meaning open-ended.
        if (e.start < 0) {
            e.start = now;
            double d = m.getDurationMSec();
            if (d >= 0) e.end = now + d;
        }
        if (e.fadeOutAsked) {
            double byFade = now + m.getFadeOut();
            // A fade request can only bring the end forward. At 2000 with a 500 ms fade-out the
            // end becomes 2500, but a motion already due to end at 2200 keeps 2200.
            e.end = e.end < 0 ? byFade : std::min(e.end, byFade);
            e.fadeOutAsked = false;
        }
        // Tested after the fade request, so a replaced motion with no fade-out goes at once
        // without being applied again.
        if (e.end >= 0 && now >= e.end) {
            it = entries_.erase(it);
            continue;
        }
        float in = m.getFadeIn() == 0 ? 1.f : static_cast<float>(std::min(1.0, (now - e.start) / m.getFadeIn()));
        // Zero fade times skip the division and give full weight. The two fades multiply: 0.5 in
        // and 0.4 out apply the motion at 0.2.
        float out = (e.end < 0 || m.getFadeOut() == 0) ? 1.f : static_cast<float>(std::clamp((e.end - now) / m.getFadeOut(), 0.0, 1.0));
        // Entries run in the order they were started, so a newer motion blends over what the older
        // ones wrote.
        m.updateParamExe(model, now - e.start, in * out);
        updated = true;
        ++it;
    }
    return updated;
}

bool L2DMotionManager::reserveMotion(int priority) {
    // With current priority 2 and nothing reserved, 2 is refused and 3 accepted.
    if (priority <= reservePriority_ || priority <= currentPriority_) return false;
    reservePriority_ = priority;
    return true;
}

int L2DMotionManager::startMotionPrio(std::shared_ptr<AMotion> motion, int priority) {
    // Starting at the reserved priority uses the reservation up; another priority leaves it
    // standing. Priorities are not compared here, so callers that want the check call
    // reserveMotion first.
    if (priority == reservePriority_) reservePriority_ = 0;
    currentPriority_ = priority;
    return startMotion(std::move(motion));
}

bool L2DMotionManager::updateParam(Live2DModel& model, double now) {
    bool updated = MotionQueueManager::updateParam(model, now);
    // The base method is not virtual, so this reset happens only when the call is made on an
    // L2DMotionManager.
    if (isFinished()) currentPriority_ = 0;
    return updated;
}

}  // namespace live2d

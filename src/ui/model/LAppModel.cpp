#include "ui/model/LAppModel.h"

#include <cmath>
#include <sstream>

#include "content/ResManager.h"
#include "core/ManagerLookup.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "ui/MusicManager.h"
#include "ui/model/LAppDefine.h"
#include "ui/model/LAppModelProxy.h"

using Com::Vossa::Framework::ManagerLookup;
using Com::Vossa::Framework::Manager::MusicManager;
using Com::Vossa::Framework::Manager::ResManager;
using json = nlohmann::ordered_json;

namespace {

// Host lines go straight to the engine's log.
void Write(const std::string& line) { engine::Console::Write(engine::LogType::Log, line); }
void DebugLog(const std::string& line) {
    if (LAppDefine::DEBUG_LOG) Write(line);
}

std::string Num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A name from a model description must stay inside the model's folder.
bool StaysInFolder(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// A script action that fails is logged; the motion bookkeeping around it goes on, so that no
// reservation or queue entry is left behind by it.
void RunAction(const LAppModel::Action& action) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& ex) {
        engine::Console::Write(engine::LogType::Error, std::string("Live2D : script action failed: ") + ex.what());
    }
}

std::string Text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void LAppModel::AnimationEventQueue::Drain() {
    if (drainDisabled) return;
    drainDisabled = true;
    // Entries appended by callbacks during the walk are delivered in the same pass; a callback that
    // fails is logged and the walk goes on, so the queue never stays blocked.
    for (std::size_t i = 0; i < eventQueueEntries.size(); ++i) {
        AnimationEventQueueEntry e = eventQueueEntries[i];
        try {
            Deliver(e);
        } catch (const std::exception& ex) {
            engine::Console::Write(engine::LogType::Error, std::string("Live2D : event callback failed: ") + ex.what());
        }
    }
    eventQueueEntries.clear();
    drainDisabled = false;
}

void LAppModel::AnimationEventQueue::Deliver(const AnimationEventQueueEntry& e) {
    LAppModel& m = *model;
    switch (e.type) {
        case EventType::StartAnimation:
            if (m.startAnimationFunc) m.startAnimationFunc(e.name, e.index);
            break;
        case EventType::EndAnimation:
            if (m.endAnimationFunc) m.endAnimationFunc(e.name);
            break;
        case EventType::StartExpression:
            if (m.startExpressionFunc) m.startExpressionFunc(e.name);
            break;
        case EventType::EndExpression:
            if (m.endExpressionFunc) m.endExpressionFunc(e.name);
            break;
        case EventType::InterruptAnimation: break;
        case EventType::StartMouthMove:
            if (m.startMouthMoveFunc) m.startMouthMoveFunc(e.name, e.index);
            break;
        case EventType::EndMouthMove:
            if (m.endMouthMoveFunc) m.endMouthMoveFunc(e.name);
            break;
    }
}

LAppModel::LAppModel(LAppModelProxy* proxy) : parent(proxy), modelSetting(json::object()), rand(std::random_device{}()) {
    transform = &proxy->transform();
    asVoice = proxy->GetComponent<engine::AudioSource>();
    if (asVoice) asVoice->playOnAwake = false;
    else DebugLog("Live2D : AudioSource Component is NULL !");
    if (auto* mesh = proxy->GetComponent<engine::MeshFilter>()) bounds = mesh->bounds;
    float w = bounds.size.x, d = bounds.size.z;
    localP_LT = {-w / 2, 0, d / 2};
    localP_RT = {w / 2, 0, d / 2};
    localP_LB = {-w / 2, 0, -d / 2};
}

LAppModel::~LAppModel() { MarkDead(); }

std::optional<std::string> LAppModel::ReadText(const std::string& name, bool asBytesFile) {
    if (!StaysInFolder(name)) {
        engine::Console::Write(engine::LogType::Warning, "Live2D : refused a file outside the model folder: " + name);
        return std::nullopt;
    }
    std::string path = modelHomeDir + name;
    if (asBytesFile && name.find(".bytes") == std::string::npos) path += ".bytes";
    ResManager* rm = ManagerLookup::Find<ResManager>();
    auto* text = rm ? dynamic_cast<engine::TextAsset*>(rm->LoadAsset(path)) : nullptr;
    if (!text) return std::nullopt;
    return text->bytes();
}

void LAppModel::LoadFromStreamingAssets(const std::string& filePath) {
    std::size_t slash = filePath.rfind('/');
    modelHomeDir = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
    ResManager* rm = ManagerLookup::Find<ResManager>();
    auto* description = rm ? dynamic_cast<engine::TextAsset*>(rm->LoadAsset(filePath)) : nullptr;
    if (!description) {
        engine::Console::Write(engine::LogType::Warning, "Live2D : no model description at " + filePath);
        return;
    }
    setUpdating(true);
    setInitialized(false);
    modelSetting = json::parse(description->text(), nullptr, false);
    if (!modelSetting.is_object()) {
        engine::Console::Write(engine::LogType::Warning, "Live2D : unreadable model description " + filePath);
        modelSetting = json::object();
        setUpdating(false);
        return;
    }
    std::string modelFile = Text(modelSetting, "model");
    if (!modelFile.empty()) {
        auto bytes = ReadText(modelFile, true);
        if (bytes && loadModelData(*bytes)) {
            int slot = 0;
            for (const auto& t : modelSetting.value("textures", json::array())) {
                std::string name = t.is_string() ? t.get<std::string>() : std::string();
                int i = slot++;
                if (!StaysInFolder(name)) {
                    engine::Console::Write(engine::LogType::Warning, "Live2D : refused a file outside the model folder: " + name);
                    continue;
                }
                std::string path = modelHomeDir + name;
                if (name.find(".png") == std::string::npos) path += ".png";
                loadTexture(i, dynamic_cast<engine::Texture2D*>(rm->LoadAsset(path)));
            }
        } else {
            engine::Console::Write(engine::LogType::Warning, "Live2D : unreadable model data " + modelFile);
        }
    }
    for (const auto& e : modelSetting.value("expressions", json::array())) {
        std::string name = Text(e, "name"), file = Text(e, "file");
        if (auto bytes = ReadText(file, false)) loadExpression(name, *bytes);
    }
    if (std::string f = Text(modelSetting, "physics"); !f.empty())
        if (auto bytes = ReadText(f, false)) loadPhysics(*bytes);
    if (std::string f = Text(modelSetting, "pose"); !f.empty())
        if (auto bytes = ReadText(f, false)) loadPose(*bytes);
    if (live2d::Live2DModel* m = getLive2DModel()) {
        for (const auto& p : modelSetting.value("init_param", json::array()))
            if (p.contains("val") && p["val"].is_number()) m->setParamFloat(Text(p, "id"), p["val"].get<float>());
        for (const auto& p : modelSetting.value("init_parts_visible", json::array()))
            if (p.contains("val") && p["val"].is_number()) m->setPartsOpacity(Text(p, "id"), p["val"].get<float>());
    }
    eyeBlink = std::make_unique<live2d::L2DEyeBlink>();
    if (live2d::Live2DModel* m = getLive2DModel()) SetupView(m->getCanvasWidth(), m->getCanvasHeight());
    setInitialized(true);
    setUpdating(false);
}

void LAppModel::SetupView(float width, float height) {
    deviceToScreen.identity();
    deviceToScreen.multTranslate(-width / 2, height / 2);
    deviceToScreen.multScale(2 / width, 2 / width);
    canvasWidth = width;
    canvasHeight = height;
}

void LAppModel::Update() {
    if (!isInitialized() || isUpdating()) return;
    double clock = live2d::UtSystem::getUserTimeMSec();
    dragMgr.update(clock);
    setDrag(dragMgr.getX(), dragMgr.getY());
    if (accelOpen) {
        engine::Vector3 a = engine::Input::acceleration();
        accelHelper.setCurAccel(a.x, a.y, a.z);
        accelHelper.update();
        if (accelHelper.getShake() > 1.5f) {
            DebugLog("shake event");
            ShakeEvent();
            accelHelper.resetShake();
        }
        setAccel(accelHelper.getAccelX(), accelHelper.getAccelY(), accelHelper.getAccelZ());
    }
    live2d::Live2DModel* m = getLive2DModel();
    if (!m) {
        DebugLog("Can not update there is no model data");
        return;
    }
    double now = live2d::UtSystem::getUserTimeMSec();
    DetectEnds();

    m->loadParam();
    bool changed = mainMotionManager.updateParam(*m, now);
    if (!changed && blinkEyesOpen && eyeBlink) eyeBlink->updateParam(*m, now);
    mouthMotionManager.updateParam(*m, now);
    m->saveParam();
    expressionManager.updateParam(*m, now);

    float dx = dragX, dy = dragY;
    m->addToParamFloat("PARAM_ANGLE_X", dx * 30, 1);
    m->addToParamFloat("PARAM_ANGLE_Y", dy * 30, 1);
    m->addToParamFloat("PARAM_ANGLE_Z", dx * dy * -30, 1);
    m->addToParamFloat("PARAM_BODY_ANGLE_X", dx, 10);
    m->addToParamFloat("PARAM_EYE_BALL_X", dx, 1);
    m->addToParamFloat("PARAM_EYE_BALL_Y", dy, 1);

    if (autoBreath) {
        double t = (now - static_cast<double>(startTimeMSec)) / 1000.0 * 2 * M_PI;
        m->addToParamFloat("PARAM_ANGLE_X", static_cast<float>(15 * std::sin(t / 6.5345)), 0.5f);
        m->addToParamFloat("PARAM_ANGLE_Y", static_cast<float>(8 * std::sin(t / 3.5345)), 0.5f);
        m->addToParamFloat("PARAM_ANGLE_Z", static_cast<float>(10 * std::sin(t / 5.5345)), 0.5f);
        m->addToParamFloat("PARAM_BODY_ANGLE_X", static_cast<float>(4 * std::sin(t / 15.5345)), 0.5f);
        m->setParamFloat("PARAM_BREATH", static_cast<float>(0.5 + 0.5 * std::sin(t / 3.2345)), 1);
    }
    if (accelOpen) {
        m->addToParamFloat("PARAM_ANGLE_X", 90 * accelX, 0.5f);
        m->addToParamFloat("PARAM_ANGLE_Z", 10 * accelX, 0.5f);
    }
    if (customSetParamsFunc) {
        Action f = customSetParamsFunc;
        RunAction(f);
    }
    if (physics) physics->updateParam(*m, now);
    if (lipSync) m->setParamFloat("PARAM_MOUTH_OPEN_Y", lipSyncValue, 0.8f);
    if (pose) pose->updateParam(*m, now);
    m->update();
    queue.Drain();
}

void LAppModel::Draw() {
    live2d::Live2DModel* m = getLive2DModel();
    if (!m || !isInitialized() || !transform) return;
    // The model matrix puts the canvas on [-1, 1]²; turned onto the x-z plane and stretched to the
    // mesh bounds, its corners land on the mesh's corners.
    live2d::L2DMatrix44 world(transform->localToWorldMatrix());
    live2d::L2DMatrix44 plane = live2d::L2DMatrix44::Multiply(live2d::L2DMatrix44::Scaling(bounds.size.x / 2, -1, bounds.size.z / 2),
                                                              live2d::L2DMatrix44::Rotation({1, 0, 0}, 90));
    live2d::L2DMatrix44 matrix = live2d::L2DMatrix44::Multiply(live2d::L2DMatrix44::Multiply(world, plane), getModelMatrix());
    m->setMatrix(matrix);
    m->draw();
    matrixHitArea = matrix;
}

const json* LAppModel::MotionEntry(const std::string& group, int no) const {
    auto motions = modelSetting.find("motions");
    if (motions == modelSetting.end() || !motions->is_object()) return nullptr;
    auto g = motions->find(group);
    if (g == motions->end() || !g->is_array() || no < 0 || static_cast<std::size_t>(no) >= g->size()) return nullptr;
    return &(*g)[static_cast<std::size_t>(no)];
}

bool LAppModel::StartMotion(const std::string& group, int no, int priority, Action func, Action startFunc, bool isMouthAnim) {
    return StartMotionOn(group, no, priority, std::move(func), std::move(startFunc), isMouthAnim, true);
}

bool LAppModel::StartMotionOn(const std::string& group, int no, int priority, Action func, Action startFunc, bool isMouthAnim, bool withVoice) {
    const json* entry = MotionEntry(group, no);
    std::string file = entry ? Text(*entry, "file") : std::string();
    if (file.empty()) {
        DebugLog("Motion name is invalid");
        return false;
    }
    live2d::L2DMotionManager& mgr = isMouthAnim ? mouthMotionManager : mainMotionManager;
    if (priority == LAppDefine::PRIORITY_FORCE) {
        mgr.setReservePriority(LAppDefine::PRIORITY_FORCE);
    } else if (!mgr.reserveMotion(priority)) {
        DebugLog("Do not play because book already playing, or playing a motion already." + file);
        return false;
    }
    std::string key = group + "_" + std::to_string(no);
    std::shared_ptr<live2d::AMotion> motion;
    if (auto it = motions.find(key); it != motions.end()) {
        motion = it->second;
    } else {
        auto bytes = ReadText(file, true);
        if (bytes) motion = loadMotion(*bytes);
        if (!motion) {
            Write("Failed to read the motion." + file);
            mgr.setReservePriority(0);
            return false;
        }
        motions[key] = motion;
    }
    auto ms = [&](const char* k) {
        auto it = entry->find(k);
        return it != entry->end() && it->is_number() ? it->get<int>() : 1000;
    };
    motion->setFadeIn(ms("fade_in"));
    motion->setFadeOut(ms("fade_out"));

    std::string sound = Text(*entry, "sound"), voice;
    if (!sound.empty()) {
        for (char& c : sound)
            if (c == '\\') c = '/';
        voice = "live2d/" + sound.substr(sound.rfind('/') == std::string::npos ? 0 : sound.rfind('/') + 1);
        DebugLog("Start motion : " + file + "  voice : " + voice);
    } else {
        DebugLog("Start motion : " + file);
    }
    if (isMouthAnim) queue.StartMouthMove(group, no);
    else queue.StartAnimation(group, no);
    queue.Drain();
    RunAction(startFunc);

    int number = mgr.startMotionPrio(motion, priority);
    (isMouthAnim ? mouthMoveNumberDic : animationNumberDic)[group] = number;
    if (func) (isMouthAnim ? mouthMoveFuncActiveDic : animationFuncActiveDic)[number] = std::move(func);

    if (withVoice && !voice.empty())
        if (MusicManager* music = ManagerLookup::Find<MusicManager>()) music->PlaySound(asVoice.get(), voice, nullptr, 1);
    return true;
}

float LAppModel::RandomValue() { return std::uniform_real_distribution<float>(0, 1)(rand); }

bool LAppModel::StartRandomMotion(const std::string& name, int priority) {
    auto motions = modelSetting.find("motions");
    std::size_t count = 0;
    if (motions != modelSetting.end() && motions->is_object())
        if (auto g = motions->find(name); g != motions->end() && g->is_array()) count = g->size();
    int no = static_cast<int>(std::floor(static_cast<float>(count) * RandomValue()));
    if (count > 0 && static_cast<std::size_t>(no) >= count) no = static_cast<int>(count) - 1;
    return StartMotionOn(name, no, priority, nullptr, nullptr, false, false);
}

void LAppModel::ShakeEvent() {
    DebugLog("Shake Event");
    StartRandomMotion(LAppDefine::MOTION_GROUP_SHAKE, LAppDefine::PRIORITY_FORCE);
}

void LAppModel::SetExpression(const std::string& name, Action endFunc, Action startFunc) {
    std::shared_ptr<live2d::AMotion> motion;
    for (const auto& [n, m] : expressions)
        if (n == name) motion = m;
    if (!motion) return;
    DebugLog("Setting expression : " + name);
    int number = expressionManager.startMotion(motion);
    if (number == -1) return;
    RunAction(startFunc);
    queue.StartExpression(name);
    queue.Drain();
    expressionNumberDic[name] = number;
    if (endFunc) expressionActiveFuncDic[number] = std::move(endFunc);
}

void LAppModel::SetRandomExpression(Action endFunc, Action startFunc) {
    if (expressions.empty()) return;
    auto i = static_cast<std::size_t>(std::floor(static_cast<float>(expressions.size()) * RandomValue()));
    if (i >= expressions.size()) i = expressions.size() - 1;
    std::string name = expressions[i].first;
    SetExpression(name, std::move(endFunc), std::move(startFunc));
}

void LAppModel::StopMusic() {
    if (asVoice) asVoice->Stop();
}

namespace {

// Names whose latest entry finished raise their end event and leave the table.
template <class Raise>
void EndFinished(std::map<std::string, int>& dic, const live2d::L2DMotionManager& mgr, std::set<std::string>& scratch, Raise raise) {
    scratch.clear();
    for (const auto& [name, no] : dic)
        if (mgr.isFinished(no)) {
            raise(name);
            scratch.insert(name);
        }
    for (const auto& n : scratch) dic.erase(n);
}

// Per-call end actions run at once; one may start another motion, so each leaves the table
// before it runs.
void RunFinished(std::map<int, LAppModel::Action>& dic, const live2d::L2DMotionManager& mgr, std::set<int>& scratch) {
    scratch.clear();
    for (const auto& [no, _] : dic)
        if (mgr.isFinished(no)) scratch.insert(no);
    const std::set<int> done = scratch;
    for (int no : done) {
        auto it = dic.find(no);
        if (it == dic.end()) continue;
        LAppModel::Action a = std::move(it->second);
        dic.erase(it);
        RunAction(a);
    }
}

}  // namespace

void LAppModel::DetectEnds() {
    EndFinished(animationNumberDic, mainMotionManager, animationDeletingSet, [this](const std::string& g) { queue.EndAnimation(g); });
    EndFinished(mouthMoveNumberDic, mouthMotionManager, animationDeletingSet, [this](const std::string& g) { queue.EndMouthMove(g); });
    RunFinished(animationFuncActiveDic, mainMotionManager, animationDeletingActiveSet);
    RunFinished(mouthMoveFuncActiveDic, mouthMotionManager, animationDeletingActiveSet);
    EndFinished(expressionNumberDic, expressionManager, expressionDeletingSet, [this](const std::string& n) { queue.EndExpression(n); });
    RunFinished(expressionActiveFuncDic, expressionManager, expressionActiveDeletingSet);
    if (mainMotionManager.isFinished()) animationNumberDic.clear();
    if (mouthMotionManager.isFinished()) mouthMoveNumberDic.clear();
}

void LAppModel::SetClickCallback(const std::string& areaName, Action func) {
    if (!func) return;
    for (auto& [name, action] : clickEventCallback)
        if (name == areaName) {
            action = std::move(func);
            return;
        }
    clickEventCallback.emplace_back(areaName, std::move(func));
}

bool LAppModel::HitTest(const std::string& areaName, float x, float y) const {
    if (!modelSetting.is_object()) return false;
    for (const auto& area : modelSetting.value("hit_areas", json::array()))
        if (Text(area, "name") == areaName) return hitTestSimple(Text(area, "id"), x, y);
    return false;
}

void LAppModel::TapEvent(float x, float y) {
    DebugLog("tapEvent view x:" + Num(x) + " y:" + Num(y));
    // An action may register areas or destroy the model; walk what was registered at the tap.
    auto areas = clickEventCallback;
    for (const auto& [name, action] : areas)
        if (action && HitTest(name, x, y)) {
            action();
            return;
        }
}

void LAppModel::UpdateTouchPos_2DCamera(float posX, float posY) {
    engine::Camera* cam = engine::Camera::main();
    if (cam && transform) {
        auto screen = [&](live2d::Vec3 p) { return cam->WorldToScreenPoint(transform->TransformPoint({p.x, p.y, p.z})); };
        engine::Vector3 lt = screen(localP_LT), rt = screen(localP_RT), lb = screen(localP_LB);
        float ax = rt.x - lt.x, ay = rt.y - lt.y, bx = lb.x - lt.x, by = lb.y - lt.y;
        float det = ax * by - ay * bx;
        if (ax != 0 && det != 0) {
            float v = (ax * (posY - lt.y) - ay * (posX - lt.x)) / det;
            float u = (posX - lt.x - v * bx) / ax;
            touchPos_onPlane[0] = u;
            touchPos_onPlane[1] = v;
        }
    }
    touchPos_onModelCanvas[0] = getModelMatrix().invertTransformX(2 * touchPos_onPlane[0] - 1);
    touchPos_onModelCanvas[1] = getModelMatrix().invertTransformY(1 - 2 * touchPos_onPlane[1]);
}

void LAppModel::Dragging(toolkit::Vector2 pos) {
    Write("Dragging, ----------pos:" + Num(pos.x) + " y: " + Num(pos.y));
    UpdateTouchPos_2DCamera(pos.x, pos.y);
    dragMgr.set(deviceToScreen.transformX(touchPos_onModelCanvas[0]), deviceToScreen.transformY(-touchPos_onModelCanvas[1]));
}

void LAppModel::DragEnd() {
    Write("Dragging end, ----------pos");
    dragMgr.set(0, 0);
}

void LAppModel::Bind(engine::TypeBuilder<LAppModel>& b) {
    b.Method("setLipSync", [](LAppModel& m, bool v) { m.setLipSync(v); })
        .Method("getLipSync", [](LAppModel& m) { return m.getLipSync(); })
        .Method("setLipSyncValue", [](LAppModel& m, float v) { m.setLipSyncValue(v); })
        .Method("getLipSyncValue", [](LAppModel& m) { return m.getLipSyncValue(); })
        .Method("isInitialized", [](LAppModel& m) { return m.isInitialized(); })
        .Method("getParamFloat", [](LAppModel& m, std::string id) { return m.getLive2DModel() ? m.getLive2DModel()->getParamFloat(id) : 0.f; })
        .Method("setParamFloat", [](LAppModel& m, std::string id, float v, float w) {
            if (m.getLive2DModel()) m.getLive2DModel()->setParamFloat(id, v, w); }, {engine::Variant(1.0)})
        .Method("addToParamFloat", [](LAppModel& m, std::string id, float v, float w) {
            if (m.getLive2DModel()) m.getLive2DModel()->addToParamFloat(id, v, w); }, {engine::Variant(1.0)});
}

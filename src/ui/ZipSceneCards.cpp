/*
 * Parses card rows from text and shows them on carousel cards. ZipSceneDataCtrl splits each text
 * at '|' and keeps the rows that OneZipData::Init accepts; ZipPlayerCtrl then takes one such row
 * at a time. Play copies the row, starts its text, voice and animations and then shows the still
 * parts, while RefreshPlay shows only the still parts. Widgets are found by path on first use and
 * cached, and one that is missing is skipped. The mouth is stopped by a routine timed to the
 * length of the voice.
 */
#include "ui/ZipSceneCards.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "content/ResManager.h"
#include "core/Debugger.h"
#include "core/ManagerLookup.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/TypewriterEffect.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UISprite.h"
#include "platform/toolkit/UITexture.h"
#include "ui/AnimatedWidgets.h"
#include "ui/MusicManager.h"

using Com::Vossa::Framework::ManagerLookup;
using Com::Vossa::Framework::Manager::MusicManager;
using Com::Vossa::Framework::Manager::ResManager;

namespace {

// Empty parts are kept, so cell positions stay fixed: "a##b" gives "a", "" and "b". Empty text
// gives one empty part, so the result has at least one element.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(sep, from);
        // When no separator is left, at is npos and the count is larger than the remaining text,
        // which substr cuts to the end.
        out.push_back(text.substr(from, at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// A missing part, text without a leading number, infinity and NaN read as 0. Text after a number
// is ignored, so "12px" reads as 12.
float Number(const std::vector<std::string>& parts, std::size_t i) {
    if (i >= parts.size()) return 0;
    char* end = nullptr;
    const float v = std::strtof(parts[i].c_str(), &end);
    return end == parts[i].c_str() || !std::isfinite(v) ? 0.f : v;
}

int Integer(const std::string& text) {
    int v = 0;
    // from_chars does not skip spaces, so the loop below does. On text that does not parse or
    // overflows an int, v keeps its 0.
    const char* b = text.data();
    while (b != text.data() + text.size() && *b == ' ') ++b;
    std::from_chars(b, text.data() + text.size(), v);
    return v;
}

// Every occurrence of what removed.
std::string Without(std::string text, std::string_view what) {
    // The search starts again from the front after each removal, so a match formed by joining the
    // rest goes too: with "i6/", the text "ii6/6/x" becomes "i6/x" and then "x". what must not be
    // empty, since an empty string is found in any text.
    for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
    return text;
}

// Runs on the card itself, so the StopAllRoutines in Play or RefreshPlay ends a pending wait
// before it can stop the mouth of a newer line.
engine::Routine StopMouthLater(ZipPlayerCtrl* card, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    card->StopMouth();
}

}  // namespace

bool OneZipData::Init() {
    const auto& c = contentList;
    // Checked before any field is written. Cells beyond the sixteenth are accepted and ignored.
    if (c.size() < kCells) return false;
    roleId = Integer(c[0]);
    animId = Integer(c[1]);
    roleName = c[2];
    animIntro = c[3];
    rolePicPath = c[4];
    // The order is width, height, x, y: "200#300#-10#5" gives a 200 by 300 picture at (-10, 5),
    // and "200#300" leaves the position at 0.
    auto pic = Split(c[5], '#');
    rolePicWidth = Number(pic, 0), rolePicHeight = Number(pic, 1), rolePicPosX = Number(pic, 2), rolePicPosY = Number(pic, 3);
    eyeAnimPathList = Split(c[6], '#');
    auto eye = Split(c[7], '#');
    eyePosX = Number(eye, 0), eyePosY = Number(eye, 1);
    auto eyeAnim = Split(c[8], '#');
    // The repeat count is read as a float and cut to a whole number, so "2.9" gives 2.
    eyeAnimSpeed = Number(eyeAnim, 0), eyeAnimTimes = static_cast<int>(Number(eyeAnim, 1));
    eyeAnimInterval1 = Number(eyeAnim, 2), eyeAnimInterval2 = Number(eyeAnim, 3);
    voicePath = c[9];
    voiceTxt = c[10];
    // Cells 11 to 15, for hand and mouth, may be empty; their fields then keep their defaults. An
    // empty handPicPath later makes SetPicture clear the hand widget.
    if (!c[11].empty()) handPicPath = c[11];
    if (!c[12].empty()) {
        auto hand = Split(c[12], '#');
        handPicWidth = Number(hand, 0), handPicHeight = Number(hand, 1), handPicPosX = Number(hand, 2), handPicPosY = Number(hand, 3);
    }
    if (!c[13].empty()) mouthAnimPathList = Split(c[13], '#');
    if (!c[14].empty()) {
        auto mouth = Split(c[14], '#');
        mouthPosX = Number(mouth, 0), mouthPosY = Number(mouth, 1);
    }
    if (!c[15].empty()) {
        auto m = Split(c[15], '#');
        mouthAnimSpeed = Number(m, 0), mouthAnimTimes = static_cast<int>(Number(m, 1));
        mouthAnimInterval1 = Number(m, 2), mouthAnimInterval2 = Number(m, 3);
    }
    return true;
}

// Replaces the whole list, so pointers or references to earlier rows do not survive a call.
// dataCnt counts the rows kept, not the texts given, and is -1 until the first call.
void ZipSceneDataCtrl::SetRows(const std::vector<std::string>& texts) {
    dataInfoList.clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        OneZipData row;
        row.contentList = Split(texts[i], '|');
        if (!row.Init()) {
            // The index is the row's place in texts, which differs from its place in dataInfoList
            // once an earlier row was left out.
            Debugger::LogWarning("ZipSceneDataCtrl: row {0} has {1} cells of 16, left out", i, row.contentList.size());
            continue;
        }
        dataInfoList.push_back(std::move(row));
    }
    dataCnt = static_cast<int>(dataInfoList.size());
}

void ZipSceneDataCtrl::PrintDataInfoList() const {
    Debugger::LogWarning("PrintDataInfoList begin");
    for (std::size_t i = 0; i < dataInfoList.size(); ++i)
        for (std::size_t j = 0; j < dataInfoList[i].contentList.size(); ++j)
            Debugger::LogWarning("result " + std::to_string(i) + " " + std::to_string(j) + " " + dataInfoList[i].contentList[j]);
    Debugger::LogWarning("PrintDataInfoList end");
}

void ZipSceneDataCtrl::Bind(engine::TypeBuilder<ZipSceneDataCtrl>& b) {
    b.Base<engine::Component>().AsComponent().HiddenProperty("rows", &ZipSceneDataCtrl::rows);
}

// Looks the component up until it is found once and then answers from the cache. A missing child
// or component gives null and is searched for again on the next call, so callers must check the
// result.
template <class T>
T* ZipPlayerCtrl::Part(engine::Ref<T>& cache, const char* path) {
    if (!cache) {
        engine::GameObject* go = gameObject().FindChild(path);
        if (go) cache = go->GetComponent<T>();
    }
    return cache.get();
}

toolkit::TypewriterEffect* ZipPlayerCtrl::twEffect() { return Part(_twEffect, "dialogPanel/clipPanel/lblContent"); }
SpriteAnim* ZipPlayerCtrl::sa() { return Part(_sa, "npcPanel/RolePanel/roleContainer/sprEye"); }
SpriteAnim* ZipPlayerCtrl::saMouth() { return Part(_saMouth, "npcPanel/RolePanel/roleContainer/sprMouth"); }
toolkit::UITexture* ZipPlayerCtrl::texRole() { return Part(_texRole, "npcPanel/RolePanel/roleContainer/texRole"); }
toolkit::UITexture* ZipPlayerCtrl::texHand() { return Part(_texHand, "npcPanel/RolePanel/roleContainer/texHand"); }
toolkit::UILabel* ZipPlayerCtrl::lblName1() { return Part(_lblName1, "dialogPanel/lblName1"); }
toolkit::UILabel* ZipPlayerCtrl::lblName2() { return Part(_lblName2, "dialogPanel/lblName2"); }
toolkit::UILabel* ZipPlayerCtrl::lblIntro() {
    // The label is hidden only on the call that first finds it. Later calls leave its active state
    // alone, so whoever shows it afterwards is not overruled by a text refresh.
    const bool first = !_lblIntro;
    toolkit::UILabel* label = Part(_lblIntro, "dialogPanel/lblIntro");
    if (first && label) label->gameObject().SetActive(false);
    return label;
}
toolkit::UISprite* ZipPlayerCtrl::sprIntro() { return Part(_sprIntro, "dialogPanel/sprIntro"); }
toolkit::UISprite* ZipPlayerCtrl::sprNameBg1() { return Part(_sprNameBg1, "dialogPanel/lblName1/sprBgName"); }
toolkit::UISprite* ZipPlayerCtrl::sprNameBg2() { return Part(_sprNameBg2, "dialogPanel/lblName2/sprBgName"); }
engine::AudioSource* ZipPlayerCtrl::adSrc() {
    if (!_adSrc) {
        _adSrc = GetComponent<engine::AudioSource>();
        if (!_adSrc) {
            _adSrc = gameObject().AddComponent<engine::AudioSource>();
            // A source added here must not start by itself; PlaySound decides when it plays.
            _adSrc->playOnAwake = false;
        }
    }
    return _adSrc.get();
}

void ZipPlayerCtrl::Play(const OneZipData& tmpOneData) {
    // The copy makes oneData() report this row, from which ZipSceneCtrl works out the row to play
    // next.
    oneData_ = tmpOneData;
    played_ = true;
    // Must come before PlaySound, whose callback starts the routine that stops the mouth; stopping
    // routines afterwards could cancel that new timer.
    StopAllRoutines();
    PlayDialog(oneData_.voiceTxt);
    PlaySound(oneData_.voicePath);
    PlayRoleMouthAnim(oneData_.mouthPosX, oneData_.mouthPosY, oneData_.mouthAnimPathList, oneData_.mouthAnimSpeed, oneData_.mouthAnimTimes,
                      oneData_.mouthAnimInterval1, oneData_.mouthAnimInterval2);
    PlayRoleEyeAnim(oneData_.eyePosX, oneData_.eyePosY, oneData_.eyeAnimPathList, oneData_.eyeAnimSpeed, oneData_.eyeAnimTimes,
                    oneData_.eyeAnimInterval1, oneData_.eyeAnimInterval2);
    ShowRow(oneData_);
}

// Leaves oneData_ and played_ alone, so oneData() still names the row last played, not the one
// shown here.
void ZipPlayerCtrl::RefreshPlay(const OneZipData& tmpOneData) {
    StopAllRoutines();
    ShowRow(tmpOneData);
}

// Picture paths lose the "i6/" prefix before loading, so "i6/role/a" is loaded as "role/a".
void ZipPlayerCtrl::ShowRow(const OneZipData& row) {
    RefreshRoleName(row.roleName);
    RefreshAnimIntro(row.animIntro);
    RefreshRole(Without(row.rolePicPath, kPicturePrefix), row.rolePicWidth, row.rolePicHeight, row.rolePicPosX, row.rolePicPosY);
    RefreshHand(Without(row.handPicPath, kPicturePrefix), row.handPicWidth, row.handPicHeight, row.handPicPosX, row.handPicPosY);
    RefreshRoleNameBg(row.roleId);
}

void ZipPlayerCtrl::PlayDialog(const std::string& text) {
    if (toolkit::TypewriterEffect* tw = twEffect()) tw->ResetToBeginning(text);
}

void ZipPlayerCtrl::PlaySound(const std::string& voicePath) {
    MusicManager* music = ManagerLookup::Find<MusicManager>();
    if (!music) return;
    // The callback tests this reference before using the card, because the card may be gone when
    // the length arrives.
    engine::Ref<ZipPlayerCtrl> self = this;
    music->PlaySound(adSrc(), Without(voicePath, kVoiceFolder), [self](float length) {
        // A voice of 3.2 s stops the mouth 3.2 s after this callback. A length of 0 or less starts
        // no timer.
        if (self && length > 0) self->StartRoutine(StopMouthLater(self.get(), length));
    }, 1);
}

void ZipPlayerCtrl::PlayFrames(SpriteAnim* anim, float posX, float posY, const std::vector<std::string>& pathList, float speed, int times,
                               float interval1, float interval2) {
    if (!anim) return;
    anim->transform().localPosition = {posX, posY, 0};
    ResManager* res = ManagerLookup::Find<ResManager>();
    std::vector<engine::Object*> frames;
    for (const std::string& path : pathList) {
        // Splitting an empty cell yields one empty path, and skipping it gives an empty frame list
        // instead of a failed load.
        if (path.empty()) continue;
        engine::Object* loaded = res ? res->LoadAsset(Without(path, kPicturePrefix)) : nullptr;
        // An asset that fails to load or is no Texture2D adds a null frame, so the other frames
        // keep their places in the sequence.
        frames.push_back(dynamic_cast<engine::Texture2D*>(loaded));
    }
    anim->Clear();
    anim->Init(frames, std::nullopt, 0, speed, times, interval1, interval2);
    anim->Play();
}

void ZipPlayerCtrl::PlayRoleMouthAnim(float posX, float posY, const std::vector<std::string>& pathList, float speed, int times, float interval1,
                                      float interval2) {
    PlayFrames(saMouth(), posX, posY, pathList, speed, times, interval1, interval2);
}

void ZipPlayerCtrl::PlayRoleEyeAnim(float posX, float posY, const std::vector<std::string>& pathList, float speed, int times, float interval1,
                                    float interval2) {
    PlayFrames(sa(), posX, posY, pathList, speed, times, interval1, interval2);
}

void ZipPlayerCtrl::RefreshRoleName(const std::string& name) {
    // The name goes to the second label only; the first is blanked, though RefreshRoleNameBg sets
    // the backgrounds of both.
    if (toolkit::UILabel* l = lblName1()) l->set_text("");
    if (toolkit::UILabel* l = lblName2()) l->set_text(name);
}

void ZipPlayerCtrl::RefreshAnimIntro(const std::string& intro) {
    if (toolkit::UILabel* l = lblIntro()) l->set_text(intro);
}

void ZipPlayerCtrl::SetPicture(toolkit::UITexture* widget, const std::string& path, float width, float height, float x, float y) {
    if (!widget) return;
    // An empty path removes the picture but leaves the widget's place and size as they were.
    if (path.empty()) {
        widget->set_material(nullptr);
        return;
    }
    ResManager* res = ManagerLookup::Find<ResManager>();
    // A failed load, or an asset that is not a Material, clears the picture; position and size are
    // still applied.
    widget->set_material(dynamic_cast<engine::Material*>(res ? res->LoadAsset(path) : nullptr));
    widget->transform().localPosition = {x, y, 0};
    widget->SetDimensions(static_cast<int>(width), static_cast<int>(height));
}

void ZipPlayerCtrl::RefreshRole(const std::string& path, float width, float height, float x, float y) {
    SetPicture(texRole(), path, width, height, x, y);
}

void ZipPlayerCtrl::RefreshHand(const std::string& path, float width, float height, float x, float y) {
    SetPicture(texHand(), path, width, height, x, y);
}

// The role number picks the artwork by name: role 3 gives "back_download_name_3",
// "sprite_dialog_man_3" and "intro_3".
void ZipPlayerCtrl::RefreshRoleNameBg(int roleId) {
    const std::string id = std::to_string(roleId);
    if (toolkit::UISprite* s = sprNameBg1()) s->set_spriteName("back_download_name_" + id);
    if (toolkit::UISprite* s = sprNameBg2()) s->set_spriteName("sprite_dialog_man_" + id);
    if (toolkit::UISprite* s = sprIntro()) s->set_spriteName("intro_" + id);
}

// Stops voice and mouth together. The eyes and the typed text are not touched, nor is a pending
// mouth timer, which would only stop the mouth again.
void ZipPlayerCtrl::StopSound() {
    if (engine::AudioSource* src = adSrc()) src->Stop();
    if (SpriteAnim* m = saMouth()) m->Stop();
}

void ZipPlayerCtrl::StopMouth() {
    // The timer may end after the card was hidden, in which case the animation is left as it is.
    if (!gameObject().activeInHierarchy()) return;
    if (SpriteAnim* m = saMouth()) m->Stop();
}

// Moves the eyes for now only: the next Play puts them back where its row says.
void ZipPlayerCtrl::RefreshEyePos(float x, float y) {
    if (SpriteAnim* e = sa()) e->transform().localPosition = {x, y, 0};
}

void ZipPlayerCtrl::RefreshMouthPos(float x, float y) {
    if (SpriteAnim* m = saMouth()) m->transform().localPosition = {x, y, 0};
}

void ZipPlayerCtrl::Bind(engine::TypeBuilder<ZipPlayerCtrl>& b) { b.Base<engine::Component>().AsComponent(); }

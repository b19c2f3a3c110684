#pragma once
// The download screen's character cards: the card rows the template carries (OneZipData, kept by
// ZipSceneDataCtrl on the screen's root) and the card on each carousel item (ZipPlayerCtrl), which
// shows a row: name, intro, picture, hand, and, when played, the typed-out line with its voice and
// the mouth and eye animations.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace engine {
class AudioSource;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {
class TypewriterEffect;
class UILabel;
class UISprite;
class UITexture;
}  // namespace toolkit

class SpriteAnim;

// One line of one character: the 16 cells of a row, filled into fields by Init.
class OneZipData {
public:
    static constexpr std::size_t kCells = 16;

    std::vector<std::string> contentList;
    int roleId = 0;
    int animId = 0;
    std::string roleName;
    std::string animIntro;
    std::string rolePicPath;
    float rolePicWidth = 0, rolePicHeight = 0, rolePicPosX = 0, rolePicPosY = 0;
    std::vector<std::string> eyeAnimPathList;
    float eyePosX = 0, eyePosY = 0;
    float eyeAnimSpeed = 0;
    int eyeAnimTimes = 0;
    float eyeAnimInterval1 = 0, eyeAnimInterval2 = 0;
    std::string voicePath;
    std::string voiceTxt;
    std::string handPicPath;
    float handPicWidth = 0, handPicHeight = 0, handPicPosX = 0, handPicPosY = 0;
    std::vector<std::string> mouthAnimPathList;
    float mouthPosX = 0, mouthPosY = 0;
    float mouthAnimSpeed = 0;
    int mouthAnimTimes = 0;
    float mouthAnimInterval1 = 0, mouthAnimInterval2 = 0;

    // Fills the fields from contentList; false (fields untouched) when it has fewer than 16 cells.
    // A number that does not parse reads as 0.
    bool Init();
};

// The card rows, in the template's order. The template gives each row as one text of `rows`, its
// 16 cells separated by '|', filled into dataInfoList when the component wakes; a row with fewer
// cells is left out with a warning.
class ZipSceneDataCtrl : public engine::Component {
public:
    int dataCnt = -1;
    std::vector<OneZipData> dataInfoList;
    std::vector<std::string> rows;

    void SetRows(const std::vector<std::string>& texts);
    void PrintDataInfoList() const;
    void Awake() override { SetRows(rows); }

    static void Bind(engine::TypeBuilder<ZipSceneDataCtrl>& b);
};

class ZipPlayerCtrl : public engine::Component {
public:
    static constexpr const char* kVoiceFolder = "common/Audios/";
    static constexpr const char* kPicturePrefix = "i6/";

    // The row this card played last; empty before any.
    const OneZipData* oneData() const { return played_ ? &oneData_ : nullptr; }
    int playerId = 0;

    void Play(const OneZipData& tmpOneData);
    void RefreshPlay(const OneZipData& tmpOneData);
    void PlayDialog(const std::string& text);
    void PlaySound(const std::string& voicePath);
    void PlayRoleMouthAnim(float posX, float posY, const std::vector<std::string>& pathList, float speed, int times, float interval1, float interval2);
    void PlayRoleEyeAnim(float posX, float posY, const std::vector<std::string>& pathList, float speed, int times, float interval1, float interval2);
    void RefreshRoleName(const std::string& name);
    void RefreshAnimIntro(const std::string& intro);
    void RefreshRole(const std::string& path, float width, float height, float x, float y);
    void RefreshHand(const std::string& path, float width, float height, float x, float y);
    void RefreshRoleNameBg(int roleId);
    void StopSound();
    void StopMouth();
    void RefreshEyePos(float x, float y);
    void RefreshMouthPos(float x, float y);

    toolkit::TypewriterEffect* twEffect();
    SpriteAnim* sa();
    SpriteAnim* saMouth();
    toolkit::UITexture* texRole();
    toolkit::UITexture* texHand();
    toolkit::UILabel* lblName1();
    toolkit::UILabel* lblName2();
    toolkit::UILabel* lblIntro();
    toolkit::UISprite* sprIntro();
    toolkit::UISprite* sprNameBg1();
    toolkit::UISprite* sprNameBg2();
    engine::AudioSource* adSrc();

    static void Bind(engine::TypeBuilder<ZipPlayerCtrl>& b);

private:
    void ShowRow(const OneZipData& row);
    void PlayFrames(SpriteAnim* anim, float posX, float posY, const std::vector<std::string>& pathList, float speed, int times, float interval1,
                    float interval2);
    void SetPicture(toolkit::UITexture* widget, const std::string& path, float width, float height, float x, float y);
    template <class T>
    T* Part(engine::Ref<T>& cache, const char* path);

    OneZipData oneData_;
    bool played_ = false;
    engine::Ref<toolkit::TypewriterEffect> _twEffect;
    engine::Ref<SpriteAnim> _sa;
    engine::Ref<SpriteAnim> _saMouth;
    engine::Ref<toolkit::UITexture> _texRole;
    engine::Ref<toolkit::UITexture> _texHand;
    engine::Ref<toolkit::UILabel> _lblName1;
    engine::Ref<toolkit::UILabel> _lblName2;
    engine::Ref<toolkit::UILabel> _lblIntro;
    engine::Ref<toolkit::UISprite> _sprIntro;
    engine::Ref<toolkit::UISprite> _sprNameBg1;
    engine::Ref<toolkit::UISprite> _sprNameBg2;
    engine::Ref<engine::AudioSource> _adSrc;
};

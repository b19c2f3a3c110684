#pragma once
// The toolkit's static utilities: its sound player, the registry of dynamic fonts, and telling
// moved widgets that their parent changed. Main thread only.
//
// Sound player: nothing is heard; every sound the toolkit plays is recorded (clip name, volume,
// pitch, real time). While soundIsEnable is false every request plays nothing and answers no audio
// source (null); otherwise it answers the player itself, which stands for the audio source.
//
// Dynamic fonts: RegisterDynamicFont keeps a process-wide list of toolkit fonts whose labels must
// rebuild when the engine rebuilds a font texture. The list and its subscription to
// Font::textureRebuilt are made with the first registration and dropped by ClearDynamicFont.
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class Font;
class UIFont;

struct UISoundRecord {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    double time = 0;  // real seconds since start-up
};

class UISoundPlayer {
public:
    static UISoundPlayer& Instance();
    const std::vector<UISoundRecord>& plays() const { return plays_; }
    void Clear() { plays_.clear(); }
    void Record(UISoundRecord r) { plays_.push_back(std::move(r)); }

private:
    std::vector<UISoundRecord> plays_;
};

class UITools {
public:
    static bool soundIsEnable;

    // Null while sound is off or without a clip.
    static UISoundPlayer* PlaySound(const std::string& clip, float volume = 1, float pitch = 1);
    static UISoundPlayer* PlaySound(const engine::Object* clip, float volume = 1, float pitch = 1);

    // While the application runs, adds a font (once) to the registered dynamic fonts.
    static void RegisterDynamicFont(UIFont* font);
    // The engine rebuilt font's texture: the first registered dynamic font whose wrapped font has
    // the same first font name is marked as changed; the others are left alone.
    static void OnFontChanged(Font* font);
    // Unsubscribes and empties the list, when it has entries.
    static void ClearDynamicFont();
    static std::vector<UIFont*> registeredFonts();

    // Every widget and panel under go (go included) looks up its relations again.
    static void MarkParentAsChanged(engine::GameObject& go);
    // T on the object or on the nearest ancestor that has one; null when none has.
    template <class T>
    static T* FindInParents(const engine::GameObject& go) {
        for (const engine::Transform* t = &go.transform(); t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    static void Bind(engine::TypeBuilder<UITools>& b);
};

}  // namespace toolkit

#pragma once
// Fonts as the toolkit sees them.
//
// Font: the engine-side font a dynamic font wraps: its font names (the first one identifies it)
// and the engine's notification that the font's glyph texture was rebuilt (textureRebuilt), which
// RequestRebuild raises. Fonts are process-wide, made on first request by name.
//
// UIFont: the toolkit's font component (a font template's root carries it; labels point at it). It is
// dynamic when it wraps a Font. MarkAsChanged rebuilds every label that uses it.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class Font : public engine::Object {
public:
    std::vector<std::string> fontNames;

    // The font with this first font name, made (with that one name) when new.
    static Font& Get(const std::string& name);
    // Raised by the engine whenever a font's glyph texture was rebuilt.
    static Delegate<Font*>& textureRebuilt();
    static void RequestRebuild(Font& font) { textureRebuilt()(&font); }

    static void Bind(engine::TypeBuilder<Font>& b);
};

class UIFont : public engine::Component {
public:
    Font* dynamicFont() const { return dynamicFont_.get(); }
    void set_dynamicFont(Font* f) { dynamicFont_ = engine::Ref<Font>(f); }
    bool isDynamic() const { return static_cast<bool>(dynamicFont_); }

    // Rebuilds the labels that use this font; counted so it can be observed.
    void MarkAsChanged();
    int changeCount() const { return changeCount_; }

    static void Bind(engine::TypeBuilder<UIFont>& b);

private:
    engine::Ref<Font> dynamicFont_;
    int changeCount_ = 0;
};

}  // namespace toolkit

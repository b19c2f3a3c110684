#include "platform/toolkit/Font.h"

#include <map>

#include "platform/engine/Conversions.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UILabel.h"

namespace toolkit {

Font& Font::Get(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    auto& slot = fonts[name];
    if (!slot) {
        slot = std::make_unique<Font>();
        slot->set_name(name);
        slot->fontNames = {name};
    }
    return *slot;
}

Delegate<Font*>& Font::textureRebuilt() {
    static Delegate<Font*> notification;
    return notification;
}

void UIFont::MarkAsChanged() {
    ++changeCount_;
    // Copied: a label's rebuild may create or destroy labels.
    const std::vector<UILabel*> labels = UILabel::all();
    for (UILabel* label : labels) {
        if (label->font() == this) label->MarkAsChanged();
    }
}

void Font::Bind(engine::TypeBuilder<Font>& b) {
    // Kept out of the scripts and out of the short names, which belong to the engine's own types.
    b.Hidden().Property("fontNames", &Font::fontNames).StaticMethod("Get", [](std::string name) { return &Font::Get(name); });
}

void UIFont::Bind(engine::TypeBuilder<UIFont>& b) {
    // A template names the wrapped font by its font name.
    b.Base<engine::Component>()
        .AsComponent()
        .Property("dynamicFont", &UIFont::dynamicFont,
                  [](UIFont& f, engine::Variant v) {
                      if (v.IsNil()) {
                          f.set_dynamicFont(nullptr);
                      } else if (const std::string* name = v.TryString()) {
                          f.set_dynamicFont(&Font::Get(*name));
                      } else {
                          f.set_dynamicFont(engine::FromVariant<Font*>(v));
                      }
                  })
        .ReadOnly("isDynamic", &UIFont::isDynamic)
        .Method("MarkAsChanged", &UIFont::MarkAsChanged);
}

}  // namespace toolkit

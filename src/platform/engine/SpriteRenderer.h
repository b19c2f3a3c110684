#pragma once
// Draws one sprite at its object's place (nothing is drawn here; the sprite shown is kept).
#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

namespace engine {

template <class T>
class TypeBuilder;

class SpriteRenderer : public Component {
public:
    Sprite* sprite() const { return sprite_.get(); }
    void set_sprite(Sprite* s) { sprite_ = s; }

    static void Bind(TypeBuilder<SpriteRenderer>& b);

private:
    Ref<Sprite> sprite_;
};

}  // namespace engine

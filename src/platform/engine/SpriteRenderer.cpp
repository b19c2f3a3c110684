/*
 * Registers the sprite component and its one property; Component must be registered first, and
 * AsComponent needs GameObject.h included here.
 */
#include "platform/engine/SpriteRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

void SpriteRenderer::Bind(TypeBuilder<SpriteRenderer>& b) {
    b.Base<Component>().AsComponent().Property("sprite", [](SpriteRenderer& r) { return r.sprite(); }, [](SpriteRenderer& r, Sprite* s) { r.set_sprite(s); });
}

}  // namespace engine

/*
 * Registers the two mesh components with the type system and exposes a filter's center and size as
 * properties, each converting between a vector and a list in x, y, z order.
 */
#include "platform/engine/Mesh.h"

#include "platform/engine/TypeBuilder.h"

namespace engine {

void MeshFilter::Bind(TypeBuilder<MeshFilter>& b) {
    // Templates give the bounds as two lists of three numbers.
    b.Base<Component>()
        .AsComponent()
        .Property("boundsCenter", [](MeshFilter& m) { return std::vector<float>{m.bounds.center.x, m.bounds.center.y, m.bounds.center.z}; },
                  [](MeshFilter& m, const std::vector<float>& v) {
                      // A list of another length leaves the center as it was: {1, 2} changes
                      // nothing.
                      if (v.size() == 3) m.bounds.center = {v[0], v[1], v[2]};
                  })
        .Property("boundsSize", [](MeshFilter& m) { return std::vector<float>{m.bounds.size.x, m.bounds.size.y, m.bounds.size.z}; },
                  [](MeshFilter& m, const std::vector<float>& v) {
                      if (v.size() == 3) m.bounds.size = {v[0], v[1], v[2]};
                  });
}

void MeshCollider::Bind(TypeBuilder<MeshCollider>& b) { b.Base<Component>().AsComponent(); }

}  // namespace engine

/*
 * Walks a textual path from a starting object: leading dot segments are consumed one at a time,
 * and the remaining names go to FindChild in one call.
 */
#include "platform/toolkit/SceneLink.h"

namespace toolkit {

engine::GameObject* ResolveScenePath(engine::GameObject& from, std::string_view path) {
    if (path.empty()) return nullptr;
    if (path.front() == '/') return engine::GameObject::Find(path);
    engine::GameObject* at = &from;
    while (!path.empty()) {
        if (path == "." || path == "./") return at;
        if (path.substr(0, 2) == "./") {
            path.remove_prefix(2);
        } else if (path == ".." || path.substr(0, 3) == "../") {
            at = at->parent();
            if (!at) return nullptr;
            // A bare ".." has no slash to strip, so 2 characters go instead of 3.
            path.remove_prefix(path.size() == 2 ? 2 : 3);
        } else {
            return at->FindChild(path);
        }
    }
    return at;
}

}  // namespace toolkit

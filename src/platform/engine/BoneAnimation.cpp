/*
 * Turns a list of clip names into owned state objects and back, which lets the "clips" property be
 * read and written as plain strings. The names are stored in the states alone.
 */
#include "platform/engine/BoneAnimation.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/detail/ScriptMembers.h"

namespace engine {

std::vector<std::string> BoneAnimation::clips() const {
    std::vector<std::string> names;
    for (const auto& s : states_) names.push_back(s->name());
    return names;
}

void BoneAnimation::set_clips(const std::vector<std::string>& names) {
    // This destroys the old states, so pointers taken from states() earlier dangle.
    states_.clear();
    for (const auto& n : names) states_.push_back(std::make_unique<BoneAnimationState>(n));
}

void BoneAnimationState::Bind(TypeBuilder<BoneAnimationState>& b) { detail::BindAssetName(b); }

void BoneAnimation::Bind(TypeBuilder<BoneAnimation>& b) {
    b.Base<Component>().AsComponent().Property("clips", &BoneAnimation::clips, &BoneAnimation::set_clips);
}

}  // namespace engine

#pragma once
// A bone animation: one animation state per clip, in clip order. Nothing is played here; a scene or
// template names the clips ("clips": ["idle", "run"]), and the states go with the component.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

class BoneAnimationState : public Object {
public:
    explicit BoneAnimationState(std::string clip) { set_name(std::move(clip)); }

    static void Bind(TypeBuilder<BoneAnimationState>& b);
};

class BoneAnimation : public Component {
public:
    std::vector<std::string> clips() const;
    // The states are made afresh, one per name.
    void set_clips(const std::vector<std::string>& names);
    const std::vector<std::unique_ptr<BoneAnimationState>>& states() const { return states_; }

    static void Bind(TypeBuilder<BoneAnimation>& b);

private:
    std::vector<std::unique_ptr<BoneAnimationState>> states_;
};

}  // namespace engine

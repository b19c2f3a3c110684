/*
 * Ties each object to a shared life record at construction and cuts the tie at destruction.
 */
#include "platform/engine/Object.h"

namespace engine {

namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object() : life_(std::make_shared<ObjectLife>()), instanceId_(nextInstanceId.fetch_add(1)) { life_->object = this; }

Object::~Object() { MarkDead(); }

}  // namespace engine

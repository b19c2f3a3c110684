#include "platform/engine/DownloadHandler.h"

#include "platform/engine/Texture.h"

namespace engine {

void detail::MarkHandlerDone(DownloadHandler& handler) { handler.done_ = true; }

bool DownloadHandlerBuffer::ReceiveData(std::span<const std::uint8_t> chunk, long) {
    data_.insert(data_.end(), chunk.begin(), chunk.end());
    return true;
}

DownloadHandlerTexture::DownloadHandlerTexture() = default;
DownloadHandlerTexture::~DownloadHandlerTexture() = default;

bool DownloadHandlerTexture::ReceiveData(std::span<const std::uint8_t> chunk, long) {
    data_.insert(data_.end(), chunk.begin(), chunk.end());
    return true;
}

void DownloadHandlerTexture::CompleteContent() {
    error_.clear();
    texture_ = Texture2D::Decode(data_, &error_);
}

std::unique_ptr<Texture2D> DownloadHandlerTexture::TakeTexture() { return std::move(texture_); }

}  // namespace engine

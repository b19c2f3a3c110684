#pragma once
// Textures and sprites: RGBA images decoded from PNG (libpng), encoded back to PNG for caches and
// screenshots. Assets from bundles are owned by the engine (see AssetBundle.h); a texture made by
// code is owned by whoever made it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

template <class T>
class TypeBuilder;

class Texture2D : public Object {
public:
    Texture2D() = default;
    // An opaque black image of that size (sizes below 1 become 1).
    Texture2D(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows top to bottom, 4 bytes a pixel (R, G, B, A).
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::uint32_t GetPixel(int x, int y) const;  // 0xRRGGBBAA; 0 outside the image
    void SetPixel(int x, int y, std::uint32_t rgba);

    // Replaces the image with the decoded PNG; false (image unchanged, *error says why) when the
    // bytes are no PNG, are damaged or the image is larger than kMaxPixels.
    bool LoadImage(std::span<const std::uint8_t> png, std::string* error = nullptr);
    std::vector<std::uint8_t> EncodeToPNG() const;

    // Decodes a PNG into a new texture; null when LoadImage would fail.
    static std::unique_ptr<Texture2D> Decode(std::span<const std::uint8_t> png, std::string* error = nullptr);

    static constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

    static void Bind(TypeBuilder<Texture2D>& b);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// A picture for the UI: the whole of its own texture.
class Sprite : public Object {
public:
    explicit Sprite(std::unique_ptr<Texture2D> texture) : texture_(std::move(texture)) {}
    Texture2D* texture() const { return texture_.get(); }
    int width() const { return texture_ ? texture_->width() : 0; }
    int height() const { return texture_ ? texture_->height() : 0; }

    static void Bind(TypeBuilder<Sprite>& b);

private:
    std::unique_ptr<Texture2D> texture_;
};

}  // namespace engine

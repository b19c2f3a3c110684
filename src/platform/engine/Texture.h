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

// RGB24 keeps no alpha: its pixels read back opaque and it encodes as an RGB PNG.
enum class TextureFormat { RGBA32 = 4, RGB24 = 3 };

class Texture2D : public Object {
public:
    Texture2D() = default;
    // An opaque black image of that size (sizes below 1 become 1).
    Texture2D(int width, int height);
    Texture2D(int width, int height, TextureFormat format, bool mipChain);

    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    // Copies the screen rectangle (x, y from the bottom left, in pixels) into the image with its
    // bottom left at (destX, destY) from the image's bottom left. Parts outside the screen or the
    // image are left out.
    void ReadPixels(int x, int y, int width, int height, int destX, int destY);
    // Uploads the pixels (there is no GPU; counted so callers can be checked).
    void Apply() { ++applyCount_; }
    int applyCount() const { return applyCount_; }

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
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = true;
    int applyCount_ = 0;
};

// A picture for the UI: the whole of its own texture, or a rectangle (x, y, width, height in
// pixels) of a texture it shares with others, around a pivot (0..1 of its size).
class Sprite : public Object {
public:
    explicit Sprite(std::unique_ptr<Texture2D> texture) : texture_(std::move(texture)) {}
    Sprite(Texture2D* shared, int x, int y, int width, int height, float pivotX, float pivotY)
        : shared_(shared), x_(x), y_(y), w_(width), h_(height), pivotX_(pivotX), pivotY_(pivotY) {}
    Texture2D* texture() const { return texture_ ? texture_.get() : shared_.get(); }
    int width() const { return texture_ ? texture_->width() : w_; }
    int height() const { return texture_ ? texture_->height() : h_; }
    int x() const { return x_; }
    int y() const { return y_; }
    float pivotX() const { return pivotX_; }
    float pivotY() const { return pivotY_; }

    static void Bind(TypeBuilder<Sprite>& b);

private:
    std::unique_ptr<Texture2D> texture_;
    Ref<Texture2D> shared_;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    float pivotX_ = 0.5f, pivotY_ = 0.5f;
};

}  // namespace engine

/*
 * Keeps images as tightly packed RGBA bytes and moves them between PNG data, the screen pattern
 * and single-pixel access. Pixels are stored with four bytes whatever the format; RGB24 only
 * forces alpha to opaque in SetPixel and drops it in EncodeToPNG. Decoding goes through libpng's
 * simplified API, and Decode is LoadImage on a fresh texture.
 */
#include "platform/engine/Texture.h"

#include <algorithm>
#include <cstring>

#include <png.h>

#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/detail/ScriptMembers.h"

namespace engine {

// The buffer size uses the clamped members, which are ready because they are declared before
// pixels_. Zero bytes give black; the loop then sets bytes 3, 7, 11 and so on, the alphas.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0) {
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : Texture2D(width, height) {
    format_ = format;
    mipChain_ = mipChain;
}

// Clips pixel by pixel, so a rectangle partly off the screen or image copies just the overlap. In
// an image 4 high, ty 0 lands in stored row 3.
void Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
    for (int j = 0; j < height; ++j) {
        const int sy = y + j, ty = destY + j;
        if (sy < 0 || sy >= Screen::height() || ty < 0 || ty >= height_) continue;
        for (int i = 0; i < width; ++i) {
            const int sx = x + i, tx = destX + i;
            if (sx < 0 || sx >= Screen::width() || tx < 0 || tx >= width_) continue;
            // Rows are kept top to bottom; screen and read-back count from the bottom.
            SetPixel(tx, height_ - 1 - ty, Framebuffer::PixelAt(sx, sy));
        }
    }
}

// Here y is a stored row, counted from the top, unlike in ReadPixels. With width 4, pixel (1, 2)
// starts at byte (2 * 4 + 1) * 4 = 36.
std::uint32_t Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void Texture2D::SetPixel(int x, int y, std::uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = static_cast<std::uint8_t>(rgba >> 24);
    p[1] = static_cast<std::uint8_t>(rgba >> 16);
    p[2] = static_cast<std::uint8_t>(rgba >> 8);
    p[3] = format_ == TextureFormat::RGB24 ? 0xFF : static_cast<std::uint8_t>(rgba);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> png, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) return fail("not a PNG image");
    // The simplified API reports errors in the image structure instead of jumping out of the call.
    png_image image;
    // libpng expects a zeroed structure with its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return fail(std::string("PNG: ") + image.message);
    // The header gives the size before any pixel memory is allocated. The product is taken in 64
    // bits so it can't wrap; 8192 x 8192 is exactly kMaxPixels and still passes, needing 256 MiB.
    if (image.width == 0 || image.height == 0 || std::uint64_t{image.width} * image.height > kMaxPixels) {
        png_image_free(&image);
        return fail("PNG image of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels is out of range");
    }
    // PNG_IMAGE_SIZE depends on the format, so this must be set before the buffer is sized.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::string why = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return fail(std::move(why));
    }
    // Members change only after a complete decode, which is what leaves the old image intact on
    // failure.
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    pixels_ = std::move(pixels);
    return true;
}

// Returns an empty vector for a default-built texture, which has no pixels, or when libpng fails.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    if (width_ <= 0 || height_ <= 0) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    const std::uint8_t* source = pixels_.data();
    std::vector<std::uint8_t> rgb;
    // Packs 4-byte pixels into 3: two pixels go from 8 bytes to 6. The packed copy must live until
    // both write calls are done, since source points into it.
    if (format_ == TextureFormat::RGB24) {
        image.format = PNG_FORMAT_RGB;
        rgb.reserve(pixels_.size() / 4 * 3);
        for (std::size_t i = 0; i < pixels_.size(); i += 4) rgb.insert(rgb.end(), &pixels_[i], &pixels_[i] + 3);
        source = rgb.data();
    }
    png_alloc_size_t size = 0;
    // The first call only measures the output; the second fills the buffer and reports the bytes
    // written, to which the vector is then cut.
    if (!png_image_write_get_memory_size(image, size, 0, source, 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::unique_ptr<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> png, std::string* error) {
    auto texture = std::make_unique<Texture2D>();
    if (!texture->LoadImage(png, error)) return nullptr;
    return texture;
}

void Texture2D::Bind(TypeBuilder<Texture2D>& b) {
    detail::BindAssetName(b);
    // The lambda leaves out the optional error pointer, so scripts get just true or false from
    // LoadImage.
    b.ReadOnly("width", &Texture2D::width)
        .ReadOnly("height", &Texture2D::height)
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
        .Method("LoadImage", [](Texture2D& t, std::vector<std::uint8_t> png) { return t.LoadImage(png); });
}

void Sprite::Bind(TypeBuilder<Sprite>& b) {
    detail::BindAssetName(b);
    b.ReadOnly("texture", &Sprite::texture).ReadOnly("width", &Sprite::width).ReadOnly("height", &Sprite::height);
}

}  // namespace engine

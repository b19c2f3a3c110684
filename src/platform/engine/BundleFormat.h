#pragma once
// The asset-bundle file format: what AssetBundle reads and the bundle tool writes.
//
// Every integer is little-endian. Offsets count from the start of the file.
//
//   offset  size  field
//   0       8     magic 56 4F 53 53 41 42 4E 1A ("VOSSABN", 0x1A). The hot update compares the
//                 first five bytes of server files with it, so those five never change.
//   8       2     format version (1)
//   10      2     header size (32): where the table of contents starts
//   12      4     asset count N (at most kMaxAssets)
//   16      8     body length B: the bundle is bytes [0, B). Bytes past B are ignored: a
//                 deciphered bundle ends in the cipher's zero padding.
//   24      4     CRC-32 (zlib's) of bytes [32, B): the table of contents and the data
//   28      4     reserved, 0
//   32      ...   table of contents, N entries, each:
//                   8  offset of the asset's data
//                   8  length of the asset's data
//                   2  name length (1 to kMaxNameLength)
//                   1  kind (AssetKind)
//                   1  reserved, 0
//                   .. the name, UTF-8, no terminator
//   ...     ...   data: every asset's [offset, offset + length) lies between the end of the table
//                 and B.
//
// Names are unique without regard to ASCII letter case, as the engine looks them up.
//
// Data by kind:
//   Text                 the bytes themselves (a text asset: text and binary data alike)
//   Texture, Sprite      a PNG image (a sprite covers its whole image)
//   Prefab               an object template: a JSON object tree (see Resources.h)
//   Font                 the font file's bytes
//   Shader               shader source text; the shader's name is the quoted text after a leading
//                        `Shader` keyword, else the asset's name without its extension
//   ShaderVariants       a JSON object {"shaders": ["shader name", ...]}
//   AudioClip            a RIFF WAVE file (PCM)
//   Manifest             a JSON object {"bundles": [{"name": "...", "dependencies": ["...", ...]}, ...]}:
//                        every bundle of a build with its direct dependencies, in order
//
// The reader treats every file as outside input: each length and offset is checked before use,
// sums are checked for overflow, and a file that fails any check is refused with a reason.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AssetKind : std::uint8_t {
    Text = 1,
    Texture = 2,
    Sprite = 3,
    Prefab = 4,
    Font = 5,
    Shader = 6,
    ShaderVariants = 7,
    AudioClip = 8,
    Manifest = 9,
};

// "text", "texture", "sprite", "prefab", "font", "shader", "shadervariants", "audio", "manifest".
std::string_view AssetKindName(AssetKind kind);
std::optional<AssetKind> AssetKindFromName(std::string_view name);

namespace bundle {

inline constexpr std::uint8_t kMagic[8] = {0x56, 0x4F, 0x53, 0x53, 0x41, 0x42, 0x4E, 0x1A};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint16_t kHeaderSize = 32;
inline constexpr std::uint32_t kMaxAssets = 1u << 20;
inline constexpr std::uint16_t kMaxNameLength = 1024;
inline constexpr std::size_t kEntryFixedSize = 20;

struct Entry {
    std::string name;
    AssetKind kind = AssetKind::Text;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// A checked table of contents; every entry's data lies inside the bytes it was read from.
struct Toc {
    std::uint64_t bodyLength = 0;
    std::vector<Entry> entries;
};

// Whether the bytes begin with the magic (the first `count` bytes of it; at most 8).
bool HasMagic(std::span<const std::uint8_t> bytes, std::size_t count = sizeof kMagic);

// Reads and checks the header and the table of contents. nullopt and *error (one line) when
// anything is out of bounds, inconsistent or fails the checksum.
std::optional<Toc> Parse(std::span<const std::uint8_t> bytes, std::string* error);

struct Input {
    std::string name;
    AssetKind kind = AssetKind::Text;
    std::vector<std::uint8_t> data;
};

// A bundle file of these assets, in order. Throws std::invalid_argument for an empty, overlong or
// duplicate name, or too many assets.
std::vector<std::uint8_t> Write(const std::vector<Input>& assets);

// ASCII lower case, for the engine's name comparisons.
std::string Lower(std::string_view text);

}  // namespace bundle
}  // namespace engine

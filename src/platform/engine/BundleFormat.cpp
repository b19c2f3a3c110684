/*
 * Reads and writes asset bundles held whole in memory. Parse works inwards from the header to the
 * checksum, the table of contents and finally each entry's data range, and gives up with a reason
 * at the first failure. Write lays out the same fields in the same order, then patches in the body
 * length and checksum once the bytes they describe exist. The two must change together, and both
 * compare names through Lower to find duplicates.
 */
#include "platform/engine/BundleFormat.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

#include <zlib.h>

namespace engine {

namespace {

struct KindName {
    AssetKind kind;
    std::string_view name;
};

// Serves lookups in both directions. A kind without a row here would be named "unknown" and could
// not be found by name.
constexpr KindName kKindNames[] = {
    {AssetKind::Text, "text"},       {AssetKind::Texture, "texture"}, {AssetKind::Sprite, "sprite"},
    {AssetKind::Prefab, "prefab"},   {AssetKind::Font, "font"},       {AssetKind::Shader, "shader"},
    {AssetKind::ShaderVariants, "shadervariants"}, {AssetKind::AudioClip, "audio"}, {AssetKind::Manifest, "manifest"},
};

// Starts at the last byte, the most significant one: the bytes 20 00 give 0 first, then 0x20,
// which is 32.
std::uint64_t ReadLE(const std::uint8_t* p, int size) {
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void WriteLE(std::vector<std::uint8_t>& out, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites bytes already written; the caller guarantees that at + size lies within out.
void PatchLE(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Crc32(const std::uint8_t* data, std::uint64_t length) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {
        // zlib takes the length as a uInt, which can be narrower than 64 bits, so long data goes
        // in pieces of at most 1 GiB. The running value carries over, giving the same result as a
        // single call.
        const uInt chunk = static_cast<uInt>(std::min<std::uint64_t>(length, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        length -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

// A null error is allowed; the reason is then dropped.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

std::string_view AssetKindName(AssetKind kind) {
    for (const auto& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "unknown";
}

std::optional<AssetKind> AssetKindFromName(std::string_view name) {
    for (const auto& k : kKindNames)
        if (k.name == name) return k.kind;
    return std::nullopt;
}

namespace bundle {

std::string Lower(std::string_view text) {
    std::string out(text);
    // Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
    // through untouched.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool HasMagic(std::span<const std::uint8_t> bytes, std::size_t count) {
    count = std::min(count, sizeof kMagic);
    return bytes.size() >= count && std::memcmp(bytes.data(), kMagic, count) == 0;
}

std::optional<Toc> Parse(std::span<const std::uint8_t> bytes, std::string* error) {
    const std::uint64_t size = bytes.size();
    // Must come first: the header reads below use fixed offsets up to byte 31.
    if (size < kHeaderSize) {
        Fail(error, "shorter than a bundle header (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    const std::uint8_t* p = bytes.data();
    if (!HasMagic(bytes)) {
        Fail(error, "not an asset bundle (wrong signature)");
        return std::nullopt;
    }
    const auto version = ReadLE(p + 8, 2);
    const auto headerSize = ReadLE(p + 10, 2);
    const auto count = ReadLE(p + 12, 4);
    const auto bodyLength = ReadLE(p + 16, 8);
    const auto crc = static_cast<std::uint32_t>(ReadLE(p + 24, 4));
    if (version != kVersion) {
        Fail(error, "unsupported bundle version " + std::to_string(version));
        return std::nullopt;
    }
    if (headerSize != kHeaderSize || ReadLE(p + 28, 4) != 0) {
        Fail(error, "malformed bundle header");
        return std::nullopt;
    }
    // The lower bound keeps bodyLength - kHeaderSize from wrapping below zero, and the upper one
    // keeps the checksum and table reads inside the buffer.
    if (bodyLength < kHeaderSize || bodyLength > size) {
        Fail(error, "body length " + std::to_string(bodyLength) + " does not fit the file's " + std::to_string(size) + " bytes");
        return std::nullopt;
    }
    // Rejects an impossible count before memory is reserved for it. A body of 132 bytes leaves 100
    // after the header, so at most 5 entries of 20 bytes pass. Names take further room, which the
    // loop checks entry by entry.
    if (count > kMaxAssets || count * kEntryFixedSize > bodyLength - kHeaderSize) {
        Fail(error, "asset count " + std::to_string(count) + " does not fit the body");
        return std::nullopt;
    }
    if (Crc32(p + kHeaderSize, bodyLength - kHeaderSize) != crc) {
        Fail(error, "checksum mismatch: the bundle is damaged");
        return std::nullopt;
    }

    Toc toc;
    toc.bodyLength = bodyLength;
    toc.entries.reserve(static_cast<std::size_t>(count));
    std::uint64_t at = kHeaderSize;
    std::set<std::string> names;
    for (std::uint64_t i = 0; i < count; ++i) {
        // at never exceeds bodyLength, so this subtraction cannot wrap; the name check below
        // preserves that.
        if (bodyLength - at < kEntryFixedSize) {
            Fail(error, "table of contents runs past the body at entry " + std::to_string(i));
            return std::nullopt;
        }
        Entry e;
        e.offset = ReadLE(p + at, 8);
        e.length = ReadLE(p + at + 8, 8);
        const auto nameLength = ReadLE(p + at + 16, 2);
        const auto kind = p[at + 18];
        const auto reserved = p[at + 19];
        at += kEntryFixedSize;
        if (nameLength == 0 || nameLength > kMaxNameLength || nameLength > bodyLength - at) {
            Fail(error, "entry " + std::to_string(i) + " has a name length of " + std::to_string(nameLength) + " that does not fit");
            return std::nullopt;
        }
        e.name.assign(reinterpret_cast<const char*>(p + at), static_cast<std::size_t>(nameLength));
        at += nameLength;
        // Relies on the AssetKind values running without gaps from Text to Manifest. A kind added
        // after Manifest is refused until this bound moves.
        if (kind < static_cast<std::uint8_t>(AssetKind::Text) || kind > static_cast<std::uint8_t>(AssetKind::Manifest) || reserved != 0) {
            Fail(error, "entry '" + e.name + "' has an unknown kind " + std::to_string(kind));
            return std::nullopt;
        }
        e.kind = static_cast<AssetKind>(kind);
        // A bundle of one asset (most of them) has nothing to compare its name with.
        if (count > 1 && !names.insert(Lower(e.name)).second) {
            Fail(error, "asset name '" + e.name + "' appears twice");
            return std::nullopt;
        }
        toc.entries.push_back(std::move(e));
    }
    // Data lies between the end of the table and the end of the body.
    const std::uint64_t dataStart = at;
    for (const Entry& e : toc.entries) {
        // Compares by subtraction because offset + length could overflow; the offset test before
        // it keeps the difference from wrapping. With a body of 100 and an offset of 90, a length
        // of 10 passes and 11 fails. An empty asset may sit exactly at the body's end.
        if (e.offset < dataStart || e.offset > bodyLength || e.length > bodyLength - e.offset) {
            Fail(error, "data of '" + e.name + "' lies outside the bundle body");
            return std::nullopt;
        }
    }
    return toc;
}

std::vector<std::uint8_t> Write(const std::vector<Input>& assets) {
    if (assets.size() > kMaxAssets) throw std::invalid_argument("too many assets for one bundle");
    std::set<std::string> names;
    // The table's size is needed before anything is written, since each entry stores an absolute
    // offset to data that follows the whole table.
    std::uint64_t tocSize = 0;
    for (const Input& a : assets) {
        if (a.name.empty() || a.name.size() > kMaxNameLength)
            throw std::invalid_argument("asset name '" + a.name + "' must have 1 to " + std::to_string(kMaxNameLength) + " bytes");
        if (!names.insert(Lower(a.name)).second) throw std::invalid_argument("asset name '" + a.name + "' appears twice");
        tocSize += kEntryFixedSize + a.name.size();
    }
    std::uint64_t dataSize = 0;
    for (const Input& a : assets) dataSize += a.data.size();
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(static_cast<std::size_t>(kHeaderSize + tocSize + dataSize));
    WriteLE(out, kVersion, 2);
    WriteLE(out, kHeaderSize, 2);
    WriteLE(out, assets.size(), 4);
    WriteLE(out, 0, 8);  // body length, patched below
    WriteLE(out, 0, 4);  // checksum, patched below
    WriteLE(out, 0, 4);
    // One asset named "a.txt" with 3 bytes makes a table of 20 + 5 = 25 bytes, so its data starts
    // at 57 and the file is 60 bytes long.
    std::uint64_t dataAt = kHeaderSize + tocSize;
    for (const Input& a : assets) {
        WriteLE(out, dataAt, 8);
        WriteLE(out, a.data.size(), 8);
        WriteLE(out, a.name.size(), 2);
        out.push_back(static_cast<std::uint8_t>(a.kind));
        out.push_back(0);
        out.insert(out.end(), a.name.begin(), a.name.end());
        dataAt += a.data.size();
    }
    // Must follow the table's order, as the offsets above were summed in that order.
    for (const Input& a : assets) out.insert(out.end(), a.data.begin(), a.data.end());
    // Both patches wait for the last data byte. They lie in the header, which the checksum leaves
    // out, so filling them in does not invalidate it.
    PatchLE(out, 16, out.size(), 8);
    PatchLE(out, 24, Crc32(out.data() + kHeaderSize, out.size() - kHeaderSize), 4);
    return out;
}

}  // namespace bundle
}  // namespace engine

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/Base64.h"
#include "core/FileUtils.h"
#include "core/MD5Helper.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::Base64;
using Com::Vossa::Framework::Utils::FileUtils;
using Com::Vossa::Framework::Utils::MD5Helper;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A temporary folder per test, removed afterwards.
using TempDir = testsupport::TempFolder;

// The fingerprint's block computed the slow way, one byte at a time.
struct ByteWiseBlock {
    std::array<std::uint8_t, 8> b{};
    std::uint64_t offset = 0;
    void Add(std::span<const std::uint8_t> data) {
        for (std::uint8_t byte : data) b[offset++ % 8] ^= byte;
    }
    std::string Fingerprint() const { return MD5Helper::GetMd5Hash(std::span<const std::uint8_t>(b)); }
};

}  // namespace

TEST(MD5HelperTest, Rfc1321Suite) {
    struct Case {
        const char* text;
        const char* md5;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MD5Helper::GetMd5Hash(std::string_view(c.text)), c.md5) << c.text;
        EXPECT_EQ(MD5Helper::GetMd5Hash(Bytes(c.text)), c.md5) << c.text;
        std::istringstream stream(c.text);
        EXPECT_EQ(MD5Helper::GetMd5Hash(stream), c.md5) << c.text;

        std::string upper = c.md5;
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(MD5Helper::VerifyMd5Hash(std::string_view(c.text), upper)) << c.text;
        EXPECT_TRUE(MD5Helper::VerifyMd5Hash(Bytes(c.text), c.md5)) << c.text;
        EXPECT_FALSE(MD5Helper::VerifyMd5Hash(std::string_view(c.text), std::string(c.md5).substr(1) + "0")) << c.text;
        EXPECT_FALSE(MD5Helper::VerifyMd5Hash(std::string_view(c.text), std::string(c.md5).substr(1))) << c.text;
    }
}

TEST(MD5HelperTest, StreamIsHashedFromItsCurrentPositionAndUnreadableStreamsThrow) {
    std::istringstream stream("skip:abc");
    stream.seekg(5);
    EXPECT_EQ(MD5Helper::GetMd5Hash(stream), "900150983cd24fb0d6963f7d28e17f72");

    // Longer than one internal read.
    std::string big(200000, 'x');
    std::istringstream bigStream(big);
    EXPECT_EQ(MD5Helper::GetMd5Hash(bigStream), MD5Helper::GetMd5Hash(std::string_view(big)));

    std::ifstream missing("/nonexistent/vossa/file");
    EXPECT_THROW(MD5Helper::GetMd5Hash(missing), std::runtime_error);
}

TEST(Base64Test, Rfc4648Vectors) {
    struct Case {
        const char* text;
        const char* base64;
    };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.text), c.base64);
        EXPECT_EQ(Base64::EncodeBytes(Bytes(c.text)), c.base64);
        EXPECT_EQ(Base64::Decode(c.base64), c.text);
        EXPECT_EQ(Base64::DecodeToBytes(c.base64), Bytes(c.text));
    }
}

TEST(Base64Test, AllByteValuesAndLongInputsRoundTrip) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    std::string encoded = Base64::EncodeBytes(all);
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
    EXPECT_EQ(Base64::DecodeToBytes(encoded), all);
    EXPECT_EQ(Base64::Encode("\xC3\xA9t\xC3\xA9"), "w6l0w6k=");  // UTF-8 text

    // Larger than the pieces the encoder and decoder work in.
    std::vector<std::uint8_t> big(3 * 1024 * 1024 + 1);
    std::mt19937 rng(7);
    for (auto& b : big) b = static_cast<std::uint8_t>(rng());
    std::string bigText = Base64::EncodeBytes(big);
    EXPECT_EQ(bigText.size(), (big.size() + 2) / 3 * 4);
    EXPECT_EQ(Base64::DecodeToBytes(bigText), big);
}

TEST(Base64Test, TextThatIsNotBase64Throws) {
    for (const char* bad : {"Zg=", "Zg", "Z", "Zm9v YmFy", "Zm9v\nYmFy", "Zg==Zg==", "Z===", "Zm-v", "Zm9v_mFy", " Zm9v", "Zm9v=", "=Zg="}) {
        EXPECT_THROW(Base64::DecodeToBytes(bad), std::invalid_argument) << bad;
        EXPECT_THROW(Base64::Decode(bad), std::invalid_argument) << bad;
    }
}

TEST(FingerprintTest, SmallFilesAndTheWrittenExamples) {
    TempDir dir;
    struct Case {
        std::string content;
        std::array<std::uint8_t, 8> block;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {0x61, 0x62, 0x63, 0, 0, 0, 0, 0}},
        {"abcdefgh", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
        // The ninth byte meets the first in B[0].
        {"abcdefghi", {'a' ^ 'i', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
    };
    for (const auto& c : cases) {
        fs::path file = dir / "f.bin";
        std::ofstream(file, std::ios::binary) << c.content;
        EXPECT_EQ(FileUtils::CalVerificationStr3(file.string()), MD5Helper::GetMd5Hash(std::span<const std::uint8_t>(c.block)))
            << c.content;
    }
    EXPECT_EQ(FileUtils::CalVerificationStr3((dir / "f.bin").string()).size(), 32u);
    EXPECT_THROW(FileUtils::CalVerificationStr3((dir / "missing").string()), fs::filesystem_error);
}

// Sizes around the 32 MiB read buffer of the zip packs' tool, against the byte-wise computation.
TEST(FingerprintTest, MatchesTheByteWiseComputationAroundThirtyTwoMebibytes) {
    TempDir dir;
    constexpr std::int64_t kMiB32 = 32 * 1024 * 1024;
    std::vector<std::uint8_t> data(static_cast<size_t>(kMiB32 + 7));
    std::mt19937_64 rng(1234);
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
        std::uint64_t v = rng();
        std::memcpy(&data[i], &v, 8);
    }
    for (size_t i = data.size() / 8 * 8; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(rng());
    fs::path file = dir / "big.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));

    // Shrinking the file one byte at a time takes that byte back out of the reference block.
    ByteWiseBlock reference;
    reference.Add(data);
    for (std::int64_t size = kMiB32 + 7; size >= kMiB32 - 7; --size) {
        EXPECT_EQ(FileUtils::CalVerificationStr3(file.string()), reference.Fingerprint()) << "size " << size;
        reference.b[static_cast<size_t>((size - 1) % 8)] ^= data[static_cast<size_t>(size - 1)];
        fs::resize_file(file, static_cast<std::uintmax_t>(size - 1));
    }
}

// A pipe hands the data over in pieces that end inside a word: the leftover bytes of one read
// must carry into the next.
TEST(FingerprintTest, CarriesLeftoverBytesAcrossShortReads) {
    TempDir dir;
    fs::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::uint8_t> data(1'000'003);
    std::mt19937 rng(99);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    ByteWiseBlock reference;
    reference.Add(data);

    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const size_t pieces[] = {1, 3, 7, 13, 4093, 65537};
        size_t pos = 0;
        for (size_t i = 0; pos < data.size(); ++i) {
            size_t n = std::min(pieces[i % std::size(pieces)], data.size() - pos);
            if (::write(fd, data.data() + pos, n) != static_cast<ssize_t>(n)) break;
            pos += n;
            if (i % 5 == 0) std::this_thread::yield();  // let the reader catch up, so reads end mid-word
        }
        ::close(fd);
    });
    std::string got = FileUtils::CalVerificationStr3(fifo.string());
    writer.join();
    EXPECT_EQ(got, reference.Fingerprint());
}

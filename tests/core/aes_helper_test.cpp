// The developers' text cipher against the standard's vectors and the openssl tool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AESHelper.h"
#include "core/Base64.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::AESHelper;
using Com::Vossa::Framework::Utils::Base64;

namespace {

// Takes the digits two at a time, so a last digit without a partner is dropped: "0a1" gives the
// single byte 0x0a.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    // Two digits and the closing null that snprintf writes.
    char two[3];
    // Bytes are read as unsigned so that 0x80 prints as "80"; a negative char would widen to
    // ffffff80 and be cut to "ff".
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// The cipher text's bytes, the padding block cut off.
std::string Blocks(const std::string& base64, size_t size) { return Hex(Base64::Decode(base64).substr(0, size)); }

TEST(AESHelper, MatchesTheStandardsVectors) {
    struct Case {
        const char* what;
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"SP 800-38A F.1.1 ECB-AES128", "2b7e151628aed2a6abf7158809cf4f3c",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
    };
    for (const Case& c : cases) {
        const std::string plain = Unhex(c.plain);
        const std::string cipher = AESHelper::Entrypt(plain, Unhex(c.key));
        // The plain texts are whole blocks already, so padding adds a full block: 16 bytes become
        // 32, and 64 become 80.
        EXPECT_EQ(Base64::Decode(cipher).size(), plain.size() + 16) << c.what << ": a whole padding block follows";
        // The standards' vectors carry no padding, so only the first plain.size() bytes are
        // compared.
        EXPECT_EQ(Blocks(cipher, plain.size()), c.cipher) << c.what;
        EXPECT_EQ(AESHelper::Decrypt(cipher, Unhex(c.key)), plain) << c.what;
    }
}

// Sends the command's output through a temporary file named after the process id and returns it
// without its trailing newlines. A nonzero exit is recorded as a failure, but the function still
// goes on to read the file.
std::string Shell(const std::string& command) {
    const fs::path out = fs::temp_directory_path() / ("vossa-aes-" + std::to_string(::getpid()));
    EXPECT_EQ(std::system((command + " > '" + out.string() + "'").c_str()), 0) << command;
    std::string text = testsupport::Slurp(out);
    fs::remove(out);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST(AESHelper, AgreesWithTheOpensslToolUnderTheSettingsKey) {
    const std::string key = Hex(AESHelper::AES_AESKEY);
    ASSERT_EQ(AESHelper::AES_AESKEY.size(), 16u);
    // The lengths cover an empty text, part of a block, exactly 16 bytes and several blocks with
    // multi-byte characters.
    for (const std::string text : {"", "hello", "exactly sixteen!", "多字节文字 and a longer sentence past two blocks"}) {
        const fs::path plain = fs::temp_directory_path() / ("vossa-aes-plain-" + std::to_string(::getpid()));
        testsupport::Put(plain, text);
        const std::string theirs = Shell("openssl enc -aes-128-ecb -K " + key + " -base64 -A -in '" + plain.string() + "'");
        EXPECT_EQ(AESHelper::Entrypt(text), theirs) << text;
        testsupport::Put(plain, AESHelper::Entrypt(text) + "\n");
        EXPECT_EQ(Shell("openssl enc -d -aes-128-ecb -K " + key + " -base64 -A -in '" + plain.string() + "'"), text);
        fs::remove(plain);
        EXPECT_EQ(AESHelper::Decrypt(AESHelper::Entrypt(text)), text);
    }
}

TEST(AESHelper, DamageAndWrongKeysFailToTheCaller) {
    const std::string cipher = AESHelper::Entrypt("some text to protect");
    std::string flipped = Base64::Decode(cipher);
    // The 20-byte text fills two blocks, so this bit lies in the second one, which holds the
    // padding; its damage is what Decrypt notices.
    flipped.back() ^= 0x01;
    // Text outside the alphabet, a damaged last block, 5 bytes that are no whole block, and no
    // block at all.
    const std::string cases[] = {"not base64 !!", Base64::Encode(flipped), Base64::Encode("short"), Base64::Encode("")};
    for (const std::string& bad : cases) EXPECT_THROW(AESHelper::Decrypt(bad), std::runtime_error) << bad;
    // This key is 16 bytes long like the right one, so the failure comes from the decrypted
    // content and not from the key's length.
    EXPECT_THROW(AESHelper::Decrypt(cipher, "another 16 bytes"), std::runtime_error);
}

}  // namespace

/*
 * Checks PlatformPlugin's Blowfish modes against published vectors, its key derivation against a
 * separate computation in Python, and its errors when the native library or an entry point cannot
 * be found. Test data is written as hex; small helpers convert it and pass whole buffers, while
 * tests about the separate length arguments call PlatformPlugin directly. The library path is
 * static state shared by the tests, so the fixture restores it after each one. The chaining
 * vectors hold for one particular IV and are skipped in a build that uses another.
 */
#include "support/Peers.h"
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zip.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/PlatformPlugin.h"

using testsupport::RunCommand;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Mode = PlatformPlugin::BlowfishMode;

// Reads two digits per byte, so "0A41" gives 10 and 65. A single digit left at the end is dropped,
// and the text must consist of hex digits.
Bytes Hex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Writes upper-case digits, the high half of the byte first, because the vectors are compared as
// upper-case text.
std::string HexOf(const Bytes& b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (auto v : b) {
        s.push_back(kDigits[v >> 4]);
        s.push_back(kDigits[v & 15]);
    }
    return s;
}

// Passes the full size of both buffers as the lengths; the plugin does the padding, so the result
// can be longer than the data.
Bytes Encrypt(const Bytes& key, const Bytes& data, Mode mode) {
    return PlatformPlugin::BlowfishEncrypt(key, static_cast<int>(key.size()), data, static_cast<int>(data.size()), mode);
}
Bytes Decrypt(const Bytes& key, const Bytes& data, Mode mode) {
    return PlatformPlugin::BlowfishDecrypt(key, static_cast<int>(key.size()), data, static_cast<int>(data.size()), mode);
}

// Restores the default library after tests that point elsewhere.
class PlatformPluginTest : public ::testing::Test {
protected:
    void TearDown() override { PlatformPlugin::SetLibraryPath(""); }
};

// The IV with which the CBC and CFB vectors below were computed.
constexpr std::string_view kClassicIv = "FEDCBA9876543210";
const Bytes kChainKey = Hex("0123456789ABCDEFF0E1D2C3B4A59687");
// Its 29 bytes are three whole blocks of 8 and five bytes more, so the last block needs padding.
const Bytes kChainData = Hex("37363534333231204E6F77206973207468652074696D6520666F722000");  // "7654321 Now is the time for \0"

}  // namespace

// Eric Young's ECB vectors (taken from the DES validation set).
TEST_F(PlatformPluginTest, EcbVectors) {
    // One block of 8 bytes for each field, written in hex.
    struct Case {
        const char* key;
        const char* clear;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"}, {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"}, {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"}, {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"}, {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"}, {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"}, {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"}, {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"}, {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"}, {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"}, {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"}, {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"}, {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"}, {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"}, {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"}, {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"}, {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexOf(Encrypt(Hex(c.key), Hex(c.clear), Mode::ECB)), c.cipher) << c.key;
        // Decrypts the published cipher text and not the output of Encrypt, so the two directions
        // are checked independently and cannot hide a shared error.
        EXPECT_EQ(HexOf(Decrypt(Hex(c.key), Hex(c.cipher), Mode::ECB)), c.clear) << c.key;
    }
}

// Keys of 1 to 24 bytes, prefixes of one long key, are used as they are.
TEST_F(PlatformPluginTest, VariableKeyVectors) {
    // Entry n belongs to the key of n + 1 bytes: the three-byte key F0E1D2 gives ciphers[2],
    // "E9C2B70A1BC65CF3".
    const char* ciphers[] = {"F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
                             "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
                             "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
                             "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
                             "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080"};
    const Bytes longKey = Hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const Bytes clear = Hex("FEDCBA9876543210");
    for (size_t len = 1; len <= 24; ++len) {
        // An array of exactly len bytes; the second check gets the same key by passing the long
        // array with a shorter length.
        Bytes key(longKey.begin(), longKey.begin() + static_cast<std::ptrdiff_t>(len));
        EXPECT_EQ(HexOf(Encrypt(key, clear, Mode::ECB)), ciphers[len - 1]) << len;
        // keyLen below the array's size takes the prefix.
        EXPECT_EQ(HexOf(PlatformPlugin::BlowfishEncrypt(longKey, static_cast<int>(len), clear, 8, Mode::ECB)), ciphers[len - 1]) << len;
    }
}

// The chaining vectors: 29 bytes, zero-padded to 32 as the framework always pads.
TEST_F(PlatformPluginTest, CbcAndCfb64Vectors) {
    // The IV is fixed when the program is built, and another IV would change each expected value
    // here.
    if (std::string_view(MYLIB_BLOWFISH_IV) != kClassicIv) GTEST_SKIP() << "the build's IV is not the vectors' IV";
    ASSERT_EQ(kChainData.size(), 29u);

    Bytes cbc = Encrypt(kChainKey, kChainData, Mode::CBC);
    EXPECT_EQ(HexOf(cbc), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    Bytes padded = kChainData;
    padded.resize(32, 0);
    // Decryption gives back all 32 bytes, the zeros of the padding included; the original length
    // of 29 is not recorded anywhere in the output.
    EXPECT_EQ(Decrypt(kChainKey, cbc, Mode::CBC), padded);

    Bytes cfb = Encrypt(kChainKey, kChainData, Mode::CFB);
    ASSERT_EQ(cfb.size(), 32u);
    // The vector covers 29 bytes, while the last three are the encrypted padding. In CFB a cipher
    // byte does not depend on later plain bytes, so the padding leaves the first 29 as published.
    EXPECT_EQ(HexOf(Bytes(cfb.begin(), cfb.begin() + 29)), "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3");
    Bytes cfbVector = Hex("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3");
    Bytes back = Decrypt(kChainKey, cfbVector, Mode::CFB);
    ASSERT_EQ(back.size(), 32u);
    // The 29 cipher bytes were filled up with zeros before decryption, so the last three plain
    // bytes carry no meaning and are left out.
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 29), kChainData);
}

// Data goes through the plugin in blocks of 8 bytes, for decryption as well as encryption. Zeros
// added as padding are not removed again, so a caller who needs the exact length has to keep it.
TEST_F(PlatformPluginTest, LengthsArePaddedToWholeBlocks) {
    const Bytes key = Hex("0123456789ABCDEF");
    const Bytes thirteen = Hex("000102030405060708090A0B0C");
    Bytes withZeros = thirteen;
    withZeros.resize(16, 0);
    for (Mode mode : {Mode::ECB, Mode::CBC, Mode::CFB}) {
        // 13 bytes go in as 13 bytes and three zeros; 16 come out.
        Bytes dec = Decrypt(key, thirteen, mode);
        EXPECT_EQ(dec.size(), 16u);
        EXPECT_EQ(dec, Decrypt(key, withZeros, mode));
        Bytes enc = Encrypt(key, thirteen, mode);
        EXPECT_EQ(enc, Encrypt(key, withZeros, mode));
        EXPECT_EQ(Decrypt(key, enc, mode), withZeros);
        // Whole blocks keep their length; the caller's buffer is left as it was.
        Bytes sixteen = withZeros;
        // Data that already fills its blocks gets no extra one, unlike schemes that always append
        // padding; empty data likewise stays empty.
        EXPECT_EQ(Encrypt(key, sixteen, mode).size(), 16u);
        EXPECT_EQ(sixteen, withZeros);
        EXPECT_TRUE(Encrypt(key, {}, mode).empty());
    }
    // len below the data's size takes the prefix.
    EXPECT_EQ(PlatformPlugin::BlowfishEncrypt(key, 8, withZeros, 13, Mode::ECB), Encrypt(key, withZeros, Mode::ECB));
    // Lengths beyond the array (9 of 8 key bytes, 14 of 13 data bytes) and negative ones are
    // refused instead of being cut down.
    EXPECT_THROW(PlatformPlugin::BlowfishEncrypt(key, 9, thirteen, 13, Mode::ECB), std::invalid_argument);
    EXPECT_THROW(PlatformPlugin::BlowfishEncrypt(key, 8, thirteen, 14, Mode::ECB), std::invalid_argument);
    EXPECT_THROW(PlatformPlugin::BlowfishDecrypt(key, -1, thirteen, 13, Mode::ECB), std::invalid_argument);
}

// Keys longer than 56 bytes (every derived key) are folded by XOR into 56 bytes.
TEST_F(PlatformPluginTest, LongKeysAreFoldedIntoFiftySixBytes) {
    // The length of a key derived from a 32-byte seed.
    Bytes longKey(118);
    for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = static_cast<std::uint8_t>(i * 37 + 11);
    Bytes folded(56, 0);
    // With 118 = 56 + 56 + 6, the first six positions combine three bytes each (position 0 takes
    // bytes 0, 56 and 112), the others two.
    for (size_t i = 0; i < longKey.size(); ++i) folded[i % 56] ^= longKey[i];
    const Bytes data = Hex("00112233445566778899AABBCCDDEEFF");
    for (Mode mode : {Mode::ECB, Mode::CBC, Mode::CFB}) {
        EXPECT_EQ(Encrypt(longKey, data, mode), Encrypt(folded, data, mode));
        // Rules out that the key is simply cut after 56 bytes.
        EXPECT_NE(Encrypt(longKey, data, mode), Encrypt(Bytes(longKey.begin(), longKey.begin() + 56), data, mode));
    }
}

TEST_F(PlatformPluginTest, KeyDerivationFollowsTheDocumentedFormula) {
    // Init fills the three fields checked next: the text, its length and its bytes. The derivation
    // mixes this text with the seed.
    PlatformPlugin::Init();
    EXPECT_EQ(PlatformPlugin::reqAlertError.size(), 43u);
    EXPECT_EQ(PlatformPlugin::reqAlertLen, 43);
    EXPECT_EQ(PlatformPlugin::reqAlertBytes, Bytes(PlatformPlugin::reqAlertError.begin(), PlatformPlugin::reqAlertError.end()));

    Bytes seed(32);
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(0xA0 + i);
    Bytes key = PlatformPlugin::GetDllVersion(seed, 32);
    // The key has the seed's length plus twice the text's: 32 + 2 * 43 = 118.
    ASSERT_EQ(key.size(), 118u);
    EXPECT_EQ(PlatformPlugin::GetDllVersion(seed, 32), key);

    // The same formula computed by Python, as a bundle tool would.
    std::string python = "/usr/bin/python3 -c 'import hashlib,struct,sys; p1=sys.argv[1].encode(); p2=bytes.fromhex(sys.argv[2]); "
                         "print(hashlib.shake_256(struct.pack(\"<I\",len(p1))+p1+struct.pack(\"<I\",len(p2))+p2)"
                         ".digest(len(p2)+2*len(p1)).hex().upper())' '" +
                         PlatformPlugin::reqAlertError + "' " + HexOf(seed);
    // Each input enters SHAKE-256 behind its own length, as four little-endian bytes, with the
    // text before the seed. The text sits in single quotes on the command line, so it must not
    // contain one.
    EXPECT_EQ(HexOf(key), RunCommand(python));

    Bytes other = seed;
    // Flips one bit in the last byte, to show that the end of the seed counts too.
    other[31] ^= 1;
    EXPECT_NE(PlatformPlugin::GetDllVersion(other, 32), key);
    // A shorter length uses the front of the seed and shortens the key to 16 + 86 = 102 bytes;
    // without a seed the 86 remain.
    EXPECT_EQ(PlatformPlugin::GetDllVersion(seed, 16).size(), 16u + 86u);
    EXPECT_EQ(PlatformPlugin::GetDllVersion({}, 0).size(), 86u);
    EXPECT_THROW(PlatformPlugin::GetDllVersion(seed, 33), std::invalid_argument);
}

TEST_F(PlatformPluginTest, AMissingLibraryOrEntryPointReachesTheCaller) {
    // The library works before the path is changed, so the errors below come from the new path,
    // and a change must take effect even after a successful call.
    EXPECT_EQ(PlatformPlugin::MyTest(41), 42);

    PlatformPlugin::SetLibraryPath("/nonexistent/libmylib.so");
    EXPECT_THROW(PlatformPlugin::MyTest(1), std::runtime_error);
    EXPECT_THROW(PlatformPlugin::GetDllVersion({}, 0), std::runtime_error);
    EXPECT_THROW(Encrypt(Hex("00"), Hex("00"), Mode::ECB), std::runtime_error);

    // A real shared library without the entry points: the zip library this program links.
    Dl_info info{};
    // Asks the loader which file zip_open came from, so no library path has to be written into the
    // test.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&zip_open), &info), 0);
    PlatformPlugin::SetLibraryPath(info.dli_fname);
    try {
        Decrypt(Hex("00"), Hex("00"), Mode::ECB);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message has to name the entry point that was looked up, so that a wrong library can
        // be told from a missing one.
        EXPECT_NE(std::string(e.what()).find("_BlowfishDecrypt"), std::string::npos) << e.what();
    }

    PlatformPlugin::SetLibraryPath("");
    // After two failed paths the default library answers again: a failure does not stick.
    EXPECT_EQ(PlatformPlugin::MyTest(-1), 0);
}

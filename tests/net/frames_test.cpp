// RC4 against RFC 6229's keystreams, the kept keystream against a fresh one, the two frame layouts
// as bytes, and the receive buffer that cuts a stream into frames.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/Encrypter.h"
#include "net/NetTestSupport.h"
#include "net/SocketFrames.h"

using namespace Com::Vossa::Framework::Net;
using nettest::Hex;
using nettest::Unhex;

namespace {

// RFC 6229 section 2: keystream (the cipher of zero bytes) at two offsets for three keys.
struct KeystreamCase {
    const char* key;
    // Counted in bytes from the start of the keystream.
    size_t offset;
    const char* expected;
};
const KeystreamCase kRfc6229[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
};

TEST(Encrypter, MatchesRfc6229Keystreams) {
    for (const auto& c : kRfc6229) {
        const RC4Box box = Encrypter::Init(Unhex(c.key));
        // XOR with zero leaves the keystream itself. RC4 cannot start midway, so the stream is
        // made from its beginning and the front cut off: for offset 4096, 4112 bytes are made and
        // the last 16 compared.
        const std::string stream = Encrypter::Crypt(std::string(c.offset + 16, '\0'), box);
        EXPECT_EQ(Hex(stream.substr(c.offset)), c.expected) << c.key << " @" << c.offset;
    }
}

TEST(Encrypter, EveryCallStartsTheKeystreamAfreshAndChangesNoArgument) {
    const RC4Box box = Encrypter::Init(Unhex("0102030405"));
    // RC4 swaps entries of its state as it runs, so a Crypt that worked on the caller's box would
    // show as a difference from this copy.
    const RC4Box before = box;
    const std::string plain = "same payload";
    const std::string once = Encrypter::Crypt(plain, box);
    EXPECT_EQ(Encrypter::Crypt(plain, box), once);
    EXPECT_EQ(box, before);
    EXPECT_EQ(plain, "same payload");
    EXPECT_EQ(Encrypter::Crypt(once, box), plain) << "RC4 is its own inverse";
}

TEST(Encrypter, OnlyTheFirst256KeyBytesCountAndAnEmptyKeyIsRefused) {
    std::string key(256, 'k');
    // RC4's key setup takes 256 steps and uses one key byte in each, so the seven bytes added
    // after the 256th are never reached.
    EXPECT_EQ(Encrypter::Init(key), Encrypter::Init(key + "ignored"));
    EXPECT_THROW(Encrypter::Init(""), std::invalid_argument);
}

// The kept keystream, step by step on one instance (what it has kept depends on the steps before),
// against RC4 run afresh for each body. Limit 300: it first keeps 256 bytes, then grows to 300.
struct KeystreamStep {
    const char* name;
    // Where in the keystream the body begins. A payload ciphered apart from the two bytes of msgId
    // before it begins at 2.
    size_t offset;
    size_t size;
    // Whether source and destination are the same buffer; both ways of calling Apply must give the
    // same bytes.
    bool inPlace;
};
// Starting at 350 means passing over keystream that is not kept, beyond the limit of 300. The
// short body at the end shows that the kept bytes are still right after those longer runs.
const KeystreamStep kKeptKeystreamSteps[] = {
    {"a body of 0 bytes", 0, 0, true},
    {"a short body", 0, 10, true},
    {"a body as long as what is kept", 0, 256, false},
    {"a body that crosses the end of what is kept", 0, 280, true},
    {"a body as long as the limit", 0, 300, false},
    {"a body one byte past the limit", 0, 301, true},
    {"a body far longer than the limit", 0, 1000, false},
    {"a payload after its header, across the limit", 2, 298, true},
    {"a payload that starts past the limit", 350, 10, false},
    {"0 bytes past the limit", 400, 0, true},
    {"a short body again", 0, 7, false},
};

TEST(Encrypter, TheKeptKeystreamMatchesAFreshOneAcrossItsEdge) {
    const RC4Box box = Encrypter::Init("edge key");
    RC4Keystream kept(box, 300);
    for (const auto& step : kKeptKeystreamSteps) {
        std::string body(step.size, '\0');
        // The multiplier is odd, so no byte value repeats within 256 positions, and a body copied
        // from the wrong place shows up.
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + 3);
        // RC4 from a fresh copy of the state over the whole stream up to the body's end.
        const std::string fresh = Encrypter::Crypt(std::string(step.offset, '\0') + body, box).substr(step.offset);
        std::string got;
        if (step.inPlace) {
            got = body;
            kept.Apply(got.data(), got.data(), got.size(), step.offset);
        } else {
            // The output starts out filled with 'x', so bytes that Apply leaves unwritten do not
            // pass for results.
            got.assign(body.size(), 'x');
            kept.Apply(body.data(), got.data(), body.size(), step.offset);
        }
        EXPECT_EQ(Hex(got), Hex(fresh)) << step.name;
        // Bodies beyond the limit must be served without keeping more, or one long frame would
        // enlarge the cache for good.
        EXPECT_LE(kept.cached(), 300u) << step.name;
    }
    // The default limit holds every plain frame body; a longer one continues past it.
    RC4Keystream wide(box);
    // 65535 is the longest body a 16-bit length can declare. The last size is tiny again, to check
    // the start of the keystream after the long runs. Apply gets no offset here, which means
    // position 0.
    for (size_t size : {size_t{65535}, RC4Keystream::kDefaultLimit + 1, size_t{200000}, size_t{3}}) {
        const std::string zeros(size, '\0');
        std::string got = zeros;
        wide.Apply(got.data(), got.data(), got.size());
        EXPECT_EQ(got, Encrypter::Crypt(zeros, box)) << size;
    }
}

TEST(FrameBuilding, LayoutsAreLittleEndianWithTheLengthInTheClear) {
    // 05 00 is the length, two bytes of msgId plus three of payload; 0a 00 is msgId 10; 41 42 43
    // is "ABC". The length does not count itself. With a sequence number the length takes four
    // bytes and covers 2 + 2 + 4 = 8.
    EXPECT_EQ(Hex(BuildSocketMsgFrame(10, "ABC", nullptr)), "05000a00414243");
    EXPECT_EQ(Hex(BuildSocketMsgFrameWithSN(10, 7, "ABCD", nullptr)), "080000000a00070041424344");
    EXPECT_EQ(Hex(BuildSocketMsgFrame(0x1234, "", nullptr)), "02003412");

    // Ciphered: the body is XORed with the keystream from its first byte; the length stays.
    const RC4Box box = Encrypter::Init(Unhex("0102030405"));
    const std::string frame = BuildSocketMsgFrame(10, "ABC", &box);
    EXPECT_EQ(Hex(frame.substr(0, 2)), "0500");
    // The first five bytes of the RFC 6229 keystream for this key, as in the table above: enough
    // for two bytes of msgId and three of payload.
    const std::string keystream = Unhex("b2396305f0");
    const std::string body = Unhex("0a00414243");
    for (size_t i = 0; i < body.size(); ++i) EXPECT_EQ(frame[2 + i], static_cast<char>(body[i] ^ keystream[i])) << i;
    // Each frame starts the keystream from the beginning, so a receiver can decipher a body
    // without knowing how many came before it.
    EXPECT_EQ(BuildSocketMsgFrame(10, "ABC", &box), frame) << "identical payloads, identical bytes";
}

TEST(FrameBuilding, RefusesWhatTheFieldsCannotHold) {
    // The longest payload that fits: 2 + 65533 = 65535, which fills both length bytes.
    EXPECT_EQ(BuildSocketMsgFrame(1, std::string(65533, 'x'), nullptr).substr(0, 2), "\xff\xff");
    struct Case {
        // Wider than the 16-bit fields, so that 70000 and -1 reach the builder as they are and are
        // not cut to a value that would fit.
        int64_t msgId, sn;
        size_t payload;
        bool withSN;
    };
    // The 65534-byte payload is refused for the plain layout alone; the other layout has a
    // four-byte length. For the plain rows sn is not used.
    const Case bad[] = {{70000, 0, 1, false}, {-1, 0, 1, false}, {1, 0, 65534, false},
                        {65536, 0, 1, true},  {1, 65536, 1, true}, {1, -1, 1, true}};
    for (const auto& c : bad) {
        const std::string payload(c.payload, 'x');
        if (c.withSN) {
            EXPECT_THROW(BuildSocketMsgFrameWithSN(c.msgId, c.sn, payload, nullptr), std::invalid_argument);
        } else {
            EXPECT_THROW(BuildSocketMsgFrame(c.msgId, payload, nullptr), std::invalid_argument);
        }
    }
}

// One receive buffer fed chunk by chunk; what it raised after each chunk.
struct FeedCase {
    const char* name;
    bool withSN;
    std::vector<const char*> chunks;     // hex
    std::vector<std::string> expected;   // "msgId:sn:hexpayload", after all chunks
    // Bytes of an incomplete frame are held for the next chunk, its length field included:
    // "05000a0041" leaves all 5.
    size_t remaining;                    // unread bytes afterwards
    bool fails = false;
};

// A plain body needs at least 2 bytes for msgId and a sequence-number body at least 4, so lengths
// 1 and 3 can never become frames and raise an error. Zero is the exception and is skipped, but
// only once more bytes follow. The last row declares 0x01000001, that is 16777217 bytes, and fails
// although only two bytes of body have come.
const FeedCase kFeeds[] = {
    {"one frame", false, {"05000a00414243"}, {"10:0:414243"}, 0},
    {"split after the first byte", false, {"05", "000a00414243"}, {"10:0:414243"}, 0},
    {"split inside the body", false, {"05000a0041", "4243"}, {"10:0:414243"}, 0},
    {"two in one read", false, {"03000100410300020042"}, {"1:0:41", "2:0:42"}, 0},
    {"zero length skipped", false, {"000005000a00414243"}, {"10:0:414243"}, 0},
    {"a lone zero header waits", false, {"0000"}, {}, 2},
    {"an empty payload", false, {"02000900"}, {"9:0:"}, 0},
    {"a partial frame waits", false, {"05000a0041"}, {}, 5},
    {"length 1", false, {"010041"}, {}, 0, true},
    {"a frame, then length 1", false, {"05000a00414243010041"}, {"10:0:414243"}, 0, true},
    {"sequence-number frame", true, {"080000000a00070041424344"}, {"10:7:41424344"}, 0},
    {"sequence-number split", true, {"0800", "00000a0007", "0041424344"}, {"10:7:41424344"}, 0},
    {"sequence-number body shorter than its header", true, {"030000000a0007"}, {}, 0, true},
    {"sequence-number frame over the bound", true, {"01000001aaaa"}, {}, 0, true},
};

TEST(FrameReader, CutsTheStreamIntoFrames) {
    for (const auto& c : kFeeds) {
        FrameReader reader;
        std::vector<FrameReader::Frame> frames;
        // Frames hold an offset and a size into this one string, not pointers, so they stay valid
        // when it grows during later feeds.
        std::string payloads;
        std::vector<std::string> got;
        bool failed = false;
        // The try surrounds all the chunks, so an error ends the feeding but keeps the frames cut
        // before it: "a frame, then length 1" still yields message 10.
        try {
            for (const char* chunk : c.chunks) {
                const std::string bytes = Unhex(chunk);
                reader.Feed(bytes.data(), bytes.size(), c.withSN, nullptr, frames, payloads);
            }
        } catch (const FrameError&) {
            failed = true;
        }
        for (const auto& f : frames)
            got.push_back(std::to_string(f.msgId) + ":" + std::to_string(f.sn) + ":" + Hex(payloads.substr(f.offset, f.size)));
        EXPECT_EQ(failed, c.fails) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
        // After an error the stream can no longer be cut into frames, so the number of unread
        // bytes is not checked.
        if (!c.fails) {
            EXPECT_EQ(reader.RemainingBytes(), c.remaining) << c.name;
        }
    }
}

TEST(FrameReader, DeciphersEachBodyWithAFreshKeystream) {
    const RC4Box box = Encrypter::Init("game key");
    // Both frames carry the same payload. If the keystream ran on from one frame to the next, the
    // second would not come out as "hello".
    const std::string stream = BuildSocketMsgFrameWithSN(3, 1, "hello", &box) + BuildSocketMsgFrameWithSN(3, 2, "hello", &box);
    // Whole, and in pieces that cut through the length fields and the bodies.
    for (size_t piece : {stream.size(), size_t{5}, size_t{1}}) {
        FrameReader reader;
        std::vector<FrameReader::Frame> frames;
        std::string payloads;
        RC4Keystream keystream(box);
        // Each frame is 4 + 4 + 5 = 13 bytes, 26 in all. Pieces of 5 cut the second length field
        // at byte 15 and leave a last piece of one byte, which the min takes care of.
        for (size_t at = 0; at < stream.size(); at += piece)
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at), true, &keystream, frames, payloads);
        std::vector<std::string> got;
        for (const auto& f : frames) got.push_back(std::to_string(f.msgId) + ":" + std::to_string(f.sn) + ":" + payloads.substr(f.offset, f.size));
        EXPECT_EQ(got, (std::vector<std::string>{"3:1:hello", "3:2:hello"})) << "pieces of " << piece;
        EXPECT_EQ(reader.RemainingBytes(), 0u);
    }
}

TEST(FrameReader, AFrameLongerThanTheBoundIsRefusedBeforeItIsBuffered) {
    // 4 GiB - 1 declared: refused at once instead of waiting for (and holding) that much.
    FrameReader reader;
    std::vector<FrameReader::Frame> frames;
    std::string payloads;
    // Four length bytes and only two bytes of body, so the refusal can rest on nothing but the
    // declared length.
    const std::string header = Unhex("ffffffff0100");
    EXPECT_THROW(reader.Feed(header.data(), header.size(), true, nullptr, frames, payloads), FrameError);
    // Capacity and not size, because memory reserved ahead for the declared length would leave the
    // size at zero.
    EXPECT_LT(payloads.capacity(), 1024u);
}

}  // namespace

#pragma once
// The game server's two frame layouts (all integers little-endian; the body is everything after the
// length field, and only the body is ever ciphered):
//
//   SocketMsgFrame        u16 L = payload + 2 | u16 msgId | payload
//   SocketMsgFrameWithSN  u32 L = payload + 4 | u16 msgId | u16 sn | payload
//
// and the receive buffer that cuts a byte stream into them.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/Encrypter.h"

namespace Com::Vossa::Framework::Net {

// The framework's own event keys; the scripts know them by value.
struct Protocal {
    static constexpr int Connect = 101;     // payload "connect"
    static constexpr int Exception = 102;   // payload: the failure text; the connection is closed
    static constexpr int Disconnect = 103;  // payload "bytesRead < 1"; the connection is closed
    static constexpr int HttpBegin = 9000;  // never raised
};

// Building a frame: std::invalid_argument when msgId or sn is outside 0..65535 or, in plain mode,
// the payload is longer than 65,533 bytes. box null: the body travels in the clear.
std::string BuildSocketMsgFrame(int64_t msgId, std::string_view payload, const RC4Box* box);
std::string BuildSocketMsgFrameWithSN(int64_t msgId, int64_t sn, std::string_view payload, const RC4Box* box);

// Received data that cannot be a frame; the connection is closed with event 102.
class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes received and not yet cut into frames.
class FrameReader {
public:
    // A sequence-number frame may declare up to 4 GiB; anything longer than this is refused
    // rather than buffered.
    static constexpr uint32_t kMaxBodyWithSN = 16u * 1024 * 1024;

    // One complete frame: its payload is payloads[offset, offset + size).
    struct Frame {
        int msgId = 0;
        int sn = 0;  // 0 in plain mode
        size_t offset = 0;
        size_t size = 0;
    };

    // Appends the bytes and cuts every complete frame off the front, in order: each is appended to
    // frames, its payload (deciphered with the keystream, when there is one) lies in payloads at
    // the frame's offset. The bytes cut off become payloads when it is empty, without a copy (so
    // it also holds the length fields and headers; the storage payloads had goes to the receive
    // buffer), and are appended to it otherwise. A zero
    // length field is skipped. Throws FrameError for a body shorter than its header or too long;
    // the frames before it have been appended by then (the caller closes the connection).
    void Feed(const char* data, size_t size, bool withSN, RC4Keystream* keystream, std::vector<Frame>& frames,
              std::string& payloads);

    size_t RemainingBytes() const { return buffer_.size(); }
    void Clear() {
        buffer_.clear();
        buffer_.shrink_to_fit();
    }

private:
    std::string buffer_;
};

}  // namespace Com::Vossa::Framework::Net

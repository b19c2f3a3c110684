#include "net/SocketFrames.h"

#include <cstring>

namespace Com::Vossa::Framework::Net {

namespace {

void PutU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void CheckU16(int64_t value, const char* what) {
    if (value < 0 || value > 0xFFFF)
        throw std::invalid_argument(std::string(what) + " " + std::to_string(value) + " is outside 0..65535");
}

// Length field, then the body, ciphered in place after the length.
std::string Frame(size_t lengthSize, int64_t msgId, const int64_t* sn, std::string_view payload, const RC4Box* box) {
    const size_t bodySize = payload.size() + (sn ? 4 : 2);
    std::string out;
    out.reserve(lengthSize + bodySize);
    PutU16(out, static_cast<uint32_t>(bodySize & 0xFFFF));
    if (lengthSize == 4) PutU16(out, static_cast<uint32_t>(bodySize >> 16));
    PutU16(out, static_cast<uint32_t>(msgId));
    if (sn) PutU16(out, static_cast<uint32_t>(*sn));
    out.append(payload);
    if (box) Encrypter::CryptInPlace(out.data() + lengthSize, bodySize, *box);
    return out;
}

}  // namespace

std::string BuildSocketMsgFrame(int64_t msgId, std::string_view payload, const RC4Box* box) {
    CheckU16(msgId, "msgId");
    if (payload.size() > 0xFFFF - 2)
        throw std::invalid_argument("payload of " + std::to_string(payload.size()) +
                                    " bytes is longer than a frame holds (65533)");
    return Frame(2, msgId, nullptr, payload, box);
}

std::string BuildSocketMsgFrameWithSN(int64_t msgId, int64_t sn, std::string_view payload, const RC4Box* box) {
    CheckU16(msgId, "msgId");
    CheckU16(sn, "sn");
    if (payload.size() > 0xFFFFFFFFull - 4) throw std::invalid_argument("payload longer than a frame holds");
    return Frame(4, msgId, &sn, payload, box);
}

void FrameReader::Feed(const char* data, size_t size, bool withSN, RC4Keystream* keystream,
                       std::vector<Frame>& frames, std::string& payloads) {
    buffer_.append(data, size);
    const size_t lengthSize = withSN ? 4 : 2;
    const size_t headerSize = withSN ? 4 : 2;  // msgId (+ sn) at the start of the body
    auto* bytes = reinterpret_cast<uint8_t*>(buffer_.data());
    // Bodies are deciphered where they lie; the bytes cut off the front then become payloads (or
    // are appended to it), so the frames' offsets count from `base`.
    const size_t base = payloads.size();
    const size_t firstFrame = frames.size();
    size_t pos = 0;
    auto handOver = [&] {
        if (frames.size() == firstFrame) {
            buffer_.erase(0, pos);
            return;
        }
        if (base == 0) {
            // The caller's empty payloads lends its storage (a buffer to reuse, when it has room)
            // to the unread tail and the next reads; the bytes cut off become payloads.
            std::string rest = std::move(payloads);
            rest.clear();
            rest.reserve(buffer_.size() - pos + size);
            rest.append(buffer_, pos);
            buffer_.resize(pos);
            payloads = std::move(buffer_);
            buffer_ = std::move(rest);
        } else {
            payloads.append(buffer_, 0, pos);
            buffer_.erase(0, pos);
        }
    };
    while (buffer_.size() - pos > lengthSize) {
        uint32_t length = bytes[pos] | (bytes[pos + 1] << 8);
        if (withSN) length |= (uint32_t(bytes[pos + 2]) << 16) | (uint32_t(bytes[pos + 3]) << 24);
        if (length == 0) {
            pos += lengthSize;
            continue;
        }
        if (length < headerSize || (withSN && length > kMaxBodyWithSN)) {
            handOver();  // the frames before it stand
            if (length < headerSize)
                throw FrameError("FrameError: a frame body of " + std::to_string(length) + " bytes is shorter than its " +
                                 std::to_string(headerSize) + "-byte header");
            throw FrameError("FrameError: a frame body of " + std::to_string(length) + " bytes is longer than " +
                             std::to_string(kMaxBodyWithSN));
        }
        if (buffer_.size() - pos - lengthSize < length) break;  // waits for the rest
        uint8_t* body = bytes + pos + lengthSize;
        if (keystream) keystream->Apply(reinterpret_cast<char*>(body), reinterpret_cast<char*>(body), length);
        Frame f;
        f.msgId = body[0] | (body[1] << 8);
        f.sn = withSN ? (body[2] | (body[3] << 8)) : 0;
        f.offset = base + pos + lengthSize + headerSize;
        f.size = length - headerSize;
        frames.push_back(f);
        pos += lengthSize + length;
    }
    handOver();
}

}  // namespace Com::Vossa::Framework::Net

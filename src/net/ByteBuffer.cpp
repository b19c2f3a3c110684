#include "net/ByteBuffer.h"

#include <cstring>
#include <stdexcept>

#include "net/Converter.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Utils {

namespace {
// A 32-bit count takes at most five 7-bit groups.
constexpr int kMaxVarintBytes = 5;
}  // namespace

ByteBuffer::ByteBuffer() : state_(State::Writing) {}

ByteBuffer::ByteBuffer(std::string_view bytes) : stream_(bytes), state_(State::Reading) {}

std::shared_ptr<ByteBuffer> ByteBuffer::New(std::optional<std::string_view> bytes) {
    return bytes ? std::make_shared<ByteBuffer>(*bytes) : std::make_shared<ByteBuffer>();
}

void ByteBuffer::CheckWriter() const {
    if (state_ == State::Closed) throw std::runtime_error("the buffer is closed");
    if (state_ != State::Writing) throw std::runtime_error("a read buffer cannot be written");
}

std::string_view ByteBuffer::Take(size_t n, const char* what) {
    if (state_ == State::Closed) throw std::runtime_error("the buffer is closed");
    if (state_ != State::Reading) throw std::runtime_error("a write buffer cannot be read");
    const size_t left = stream_.size() - position_;
    if (n > left)
        throw std::runtime_error(std::string(what) + " needs " + std::to_string(n) + " bytes, " + std::to_string(left) + " left");
    std::string_view out(stream_.data() + position_, n);
    position_ += n;
    return out;
}

template <class T>
void ByteBuffer::PutLittle(T v) {
    CheckWriter();
    v = Converter::GetLittleEndian(v);
    stream_.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
T ByteBuffer::GetLittle(const char* what) {
    T v;
    std::memcpy(&v, Take(sizeof v, what).data(), sizeof v);
    return Converter::GetLittleEndian(v);
}

void ByteBuffer::WriteByte(int v) {
    CheckWriter();
    stream_ += static_cast<char>(static_cast<uint8_t>(v));
}
void ByteBuffer::WriteShort(int v) { PutLittle(static_cast<int16_t>(v)); }
void ByteBuffer::WriteInt(int64_t v) { PutLittle(static_cast<int32_t>(v)); }
void ByteBuffer::WriteLong(int64_t v) { PutLittle(v); }
void ByteBuffer::WriteFloat(float v) { PutLittle(Converter::swapByteOrder(v)); }
void ByteBuffer::WriteDouble(double v) { PutLittle(Converter::swapByteOrder(v)); }

void ByteBuffer::WriteString(std::string_view s) { WriteBytes(s); }

void ByteBuffer::WriteBaseString(std::string_view s) {
    CheckWriter();
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        stream_ += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    stream_ += static_cast<char>(n);
    stream_.append(s);
}

void ByteBuffer::WriteBytes(std::string_view bytes) {
    CheckWriter();
    stream_.append(bytes);
}

int ByteBuffer::ReadByte() { return static_cast<uint8_t>(Take(1, "ReadByte")[0]); }
int ByteBuffer::ReadShort() { return GetLittle<int16_t>("ReadShort"); }
int ByteBuffer::ReadInt() { return GetLittle<int32_t>("ReadInt"); }
int64_t ByteBuffer::ReadLong() { return GetLittle<int64_t>("ReadLong"); }
float ByteBuffer::ReadFloat() { return Converter::swapByteOrder(GetLittle<float>("ReadFloat")); }
double ByteBuffer::ReadDouble() { return Converter::swapByteOrder(GetLittle<double>("ReadDouble")); }

std::string ByteBuffer::ReadString() {
    const size_t start = position_;
    const int16_t n = GetLittle<int16_t>("ReadString");
    if (n < 0) {
        position_ = start;
        throw std::runtime_error("ReadString: negative length " + std::to_string(n));
    }
    try {
        return std::string(Take(static_cast<size_t>(n), "ReadString"));
    } catch (...) {
        position_ = start;
        throw;
    }
}

std::string ByteBuffer::ReadBaseString() {
    const size_t start = position_;
    try {
        uint64_t n = 0;
        for (int i = 0;; ++i) {
            if (i == kMaxVarintBytes) throw std::runtime_error("ReadBaseString: length takes more than 5 bytes");
            const auto b = static_cast<uint8_t>(Take(1, "ReadBaseString")[0]);
            n |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (n > INT32_MAX) throw std::runtime_error("ReadBaseString: length " + std::to_string(n) + " out of range");
        return std::string(Take(static_cast<size_t>(n), "ReadBaseString"));
    } catch (...) {
        position_ = start;
        throw;
    }
}

Net::LuaBytes ByteBuffer::ReadBytes() {
    const std::string_view rest = Take(state_ == State::Reading ? stream_.size() - position_ : 0, "ReadBytes");
    return Net::LuaBytes::FromBytes(std::string(rest));
}

// Writes go straight into the stream; nothing waits in between.
void ByteBuffer::Flush() {
    if (state_ == State::Closed) throw std::runtime_error("the buffer is closed");
}

Net::LuaBytes ByteBuffer::ToBytes() {
    Flush();
    return Net::LuaBytes::FromBytes(stream_);
}

void ByteBuffer::Close() {
    state_ = State::Closed;
    std::string().swap(stream_);
    position_ = 0;
}

void ByteBuffer::Bind(engine::TypeBuilder<ByteBuffer>& b) {
    b.StaticMethod("New", &ByteBuffer::New, {engine::Variant()})
        .Method("WriteByte", &ByteBuffer::WriteByte)
        .Method("WriteShort", &ByteBuffer::WriteShort)
        .Method("WriteInt", &ByteBuffer::WriteInt)
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Method("WriteFloat", &ByteBuffer::WriteFloat)
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Method("WriteString", &ByteBuffer::WriteString)
        .Method("WriteBaseString", &ByteBuffer::WriteBaseString)
        .Method("WriteBytes", &ByteBuffer::WriteBytes)
        .Method("WriteBuffer", &ByteBuffer::WriteBuffer)
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBaseString", &ByteBuffer::ReadBaseString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("Flush", &ByteBuffer::Flush)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Close", &ByteBuffer::Close);
}

}  // namespace Com::Vossa::Framework::Utils

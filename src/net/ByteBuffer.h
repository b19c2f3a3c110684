#pragma once
// ByteBuffer: the scripts' binary writer or reader over an in-memory buffer, fixed as one or the
// other when it is made. Integers are little-endian two's complement; floats and doubles are
// written big-endian (the opposite order), as the game's servers read them.
//
//   local b = ByteBuffer.New()          -- a write buffer
//   b:WriteShort(3) b:WriteString("abc")
//   local r = ByteBuffer.New(b:ToBytes()) -- a read buffer over those bytes
//   r:ReadString()                      -- "abc"
//
// Misuse (writing to a read buffer, reading from a write buffer, reading past the end, using a
// closed buffer) throws std::runtime_error, which the scripts receive as an error. A failed read
// leaves the position where it was. Lengths read from the bytes are checked against what is left
// before anything is allocated.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/NetEvent.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework::Utils {

class ByteBuffer {
public:
    ByteBuffer();
    explicit ByteBuffer(std::string_view bytes);
    // The scripts' constructor: a read buffer over the bytes, or a write buffer when none are given.
    static std::shared_ptr<ByteBuffer> New(std::optional<std::string_view> bytes);

    void WriteByte(int v);
    void WriteShort(int v);
    void WriteInt(int64_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // The UTF-8 bytes, no length in front.
    void WriteString(std::string_view s);
    // A 7-bit variable-length byte count, then the bytes.
    void WriteBaseString(std::string_view s);
    void WriteBytes(std::string_view bytes);
    void WriteBuffer(const Net::LuaBytes& bytes) { WriteBytes(bytes.view()); }

    int ReadByte();
    int ReadShort();
    int ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    // A signed 16-bit little-endian length, then that many bytes.
    std::string ReadString();
    std::string ReadBaseString();
    // Everything from the position to the end.
    Net::LuaBytes ReadBytes();

    void Flush();
    // Every byte of the buffer from its start, whatever the position.
    Net::LuaBytes ToBytes();
    void Close();

    bool IsWriter() const { return state_ == State::Writing; }
    bool IsReader() const { return state_ == State::Reading; }
    size_t Position() const { return position_; }

    static void Bind(engine::TypeBuilder<ByteBuffer>& b);

private:
    enum class State { Writing, Reading, Closed };
    void CheckWriter() const;
    // The next n bytes, the position moved past them; throws when fewer are left.
    std::string_view Take(size_t n, const char* what);
    template <class T>
    void PutLittle(T v);
    template <class T>
    T GetLittle(const char* what);

    std::string stream_;
    size_t position_ = 0;
    State state_;
};

}  // namespace Com::Vossa::Framework::Utils

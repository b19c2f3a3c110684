/*
 * Checks serialized bytes against a message type and records where each known value lies, without
 * decoding the values into objects. PlanDecode resets the plan and starts Planner at the outermost
 * message; Message reads the tags, Value and Scalar check what follows them, and Value calls
 * Message again for nested ones. WireTypes supplies the facts about each type, built once and then
 * shared by later plans. Any doubt travels up as false or -1 and ends the whole plan, whose
 * contents then mean nothing.
 */
#include "platform/lua/protobuf/WirePlan.h"

#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace luapb {

namespace gpb = google::protobuf;
using FD = gpb::FieldDescriptor;

namespace {

// Deeper messages go to the library, which knows its own limit.
constexpr int kPlanDepth = 64;
// Field numbers up to this are found through a table.
constexpr int kTableNumbers = 1024;

// Group start and end (3 and 4) have no name here, so SkipUnknown refuses them by its default
// case.
enum Wire : std::uint8_t { kVarint = 0, kFixed64 = 1, kLength = 2, kFixed32 = 5 };

// Gives the wire type of a single unpacked element. The answer for groups is never compared with
// any bytes, since a type with a group field is marked unusable.
Wire WireOf(FD::Type type) {
    switch (type) {
    case FD::TYPE_DOUBLE:
    case FD::TYPE_FIXED64:
    case FD::TYPE_SFIXED64: return kFixed64;
    case FD::TYPE_FLOAT:
    case FD::TYPE_FIXED32:
    case FD::TYPE_SFIXED32: return kFixed32;
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES:
    case FD::TYPE_MESSAGE:
    case FD::TYPE_GROUP: return kLength;
    default: return kVarint;
    }
}

// Positions are offsets from the start of the whole input, also inside nested messages, so they
// can go into the plan as they are. pos never passes end.
struct Reader {
    const unsigned char* p;
    std::uint32_t pos, end;

    // At most ten bytes; a tenth byte may carry only the top bit of 64.
    bool Varint(std::uint64_t* out) {
        // Seven bits a byte, lowest first: C8 01 gives 72 + (1 << 7) = 200.
        std::uint64_t v = 0;
        for (int i = 0; i < 10; ++i) {
            if (pos >= end) return false;
            const std::uint64_t b = p[pos++];
            if (i == 9 && b > 1) return false;
            v |= (b & 0x7f) << (7 * i);
            if (b < 0x80) {
                *out = v;
                return true;
            }
        }
        return false;
    }
    // Tags and lengths as writers write them: at most five bytes, none of them a needless zero.
    bool Small(std::uint64_t* out) {
        // The bytes 81 00 spell 1 with a needless second byte and are refused, while a lone 00 is
        // a proper zero. Five bytes can carry 35 bits, so the value needs its own limit.
        const std::uint32_t start = pos;
        if (!Varint(out) || pos - start > 5 || *out > UINT32_MAX) return false;
        return pos - start == 1 || p[pos - 1] != 0;
    }
    bool Skip(std::uint32_t n) {
        // Subtracting cannot wrap because pos is at most end. Adding could: pos 10 plus a length
        // of 0xFFFFFFFF would come out as 9.
        if (end - pos < n) return false;
        pos += n;
        return true;
    }
};

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(const unsigned char* s, std::uint32_t n) {
    std::uint32_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::uint32_t len;
        // Only the second byte has narrower bounds, and they depend on the first. E0 80 is
        // overlong, ED A0 would begin a surrogate and F4 90 would be U+110000; each falls outside
        // lo..hi.
        unsigned char lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            if (c == 0xe0) lo = 0xa0;
            if (c == 0xed) hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off by the end of the text is refused
        // before its missing bytes are read.
        if (n - i < len || s[i + 1] < lo || s[i + 1] > hi) return false;
        for (std::uint32_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xbf) return false;
        i += len;
    }
    return true;
}

// Negative zero equals zero but has its sign bit set, so the rule that a zero is no value does not
// settle it. Scalar leaves that case to the library. The bytes may be unaligned, hence the memcpy.
bool NegativeZero(FD::Type type, const unsigned char* v) {
    if (type == FD::TYPE_FLOAT) {
        std::uint32_t bits;
        std::memcpy(&bits, v, 4);
        return bits == 0x80000000u;
    }
    if (type == FD::TYPE_DOUBLE) {
        std::uint64_t bits;
        std::memcpy(&bits, v, 8);
        return bits == 0x8000000000000000ull;
    }
    return false;
}

class Planner {
public:
    Planner(WireTypes& types, DecodePlan& plan, const unsigned char* data) : types_(types), plan_(plan), data_(data) {}

    // The planned message's index, or -1.
    long Message(const WireType& wt, std::uint32_t begin, std::uint32_t end, int depth) {
        if (!wt.usable || depth > kPlanDepth) return -1;
        // PlanDecode has sized levels to kPlanDepth + 1 and nothing resizes it during the
        // recursion, so this reference survives the nested calls. Messages at the same depth take
        // turns with one level, each copying its values out before it returns.
        std::vector<PlanValue>& level = plan_.levels[static_cast<std::size_t>(depth)];
        level.clear();
        Reader r{data_, begin, end};
        while (r.pos < end) {
            std::uint64_t tag;
            if (!r.Small(&tag)) return -1;
            const int number = static_cast<int>(tag >> 3);
            const auto wire = static_cast<std::uint8_t>(tag & 7);
            if (number == 0) return -1;
            const int index = Find(wt, number);
            if (index < 0) {
                // An extension the pool knows would be parsed by the library, which may refuse it.
                if (wt.type->IsExtensionNumber(number) || !SkipUnknown(r, wire)) return -1;
                continue;
            }
            const WireField& f = wt.fields[static_cast<std::size_t>(index)];
            PlanValue v;
            // Fits 16 bits because a usable type has at most 0xffff fields.
            v.field = static_cast<std::uint16_t>(index);
            v.wire = wire;
            if (!Value(f, wire, r, depth, &v)) return -1;
            level.push_back(v);
        }
        // Grouped by field, byte order kept within each (the values mostly come in field order).
        for (std::size_t i = 1; i < level.size(); ++i) {
            PlanValue v = level[i];
            std::size_t j = i;
            // The strict comparison keeps values of one field in byte order: fields 0, 2, 1, 2
            // become 0, 1, 2, 2 with the two 2s in their old order. Values already in order cost
            // one comparison each.
            while (j > 0 && level[j - 1].field > v.field) {
                level[j] = level[j - 1];
                --j;
            }
            level[j] = v;
        }
        int required = 0;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const WireField& f = wt.fields[level[i].field];
            const bool firstOfField = i == 0 || level[i - 1].field != level[i].field;
            // A message given twice is merged by the library.
            if (!firstOfField && !f.repeated && f.type == FD::TYPE_MESSAGE) return -1;
            // A required field given twice counts once, so the total can be compared with the
            // number of required fields in the type.
            if (firstOfField && f.required) ++required;
        }
        if (required != wt.requiredCount) return -1;
        PlanMessage m;
        m.type = &wt;
        // Nested messages have already added their values, so this message's own ones lie in one
        // unbroken range.
        m.first = static_cast<std::uint32_t>(plan_.values.size());
        plan_.values.insert(plan_.values.end(), level.begin(), level.end());
        m.last = static_cast<std::uint32_t>(plan_.values.size());
        plan_.messages.push_back(m);
        return static_cast<long>(plan_.messages.size() - 1);
    }

private:
    // The table holds index + 1, so an unused number yields -1. With fields numbered 1 and 5,
    // byNumber[5] is 2 and the index is 1; numbers past the table's end go to the descriptor.
    static int Find(const WireType& wt, int number) {
        if (number < static_cast<int>(wt.byNumber.size())) return wt.byNumber[static_cast<std::size_t>(number)] - 1;
        const FD* f = wt.type->FindFieldByNumber(number);
        return f ? f->index() : -1;
    }

    static bool SkipUnknown(Reader& r, std::uint8_t wire) {
        std::uint64_t v;
        switch (wire) {
        case kVarint: return r.Varint(&v);
        case kFixed64: return r.Skip(8);
        case kFixed32: return r.Skip(4);
        case kLength: return r.Small(&v) && r.Skip(static_cast<std::uint32_t>(v));
        default: return false;  // groups and wire types no writer makes
        }
    }

    // One scalar of the field's own wire type at r.pos, checked.
    bool Scalar(const WireField& f, Reader& r) {
        // Kept from before the read, so that the sign test below can look at the value's own
        // bytes.
        const std::uint32_t at = r.pos;
        std::uint64_t v = 0;
        switch (WireOf(f.type)) {
        case kVarint:
            // All 64 bits are read even for an enum: -1 is written as a ten-byte varint, and the
            // cast to int32 below makes it -1 again.
            if (!r.Varint(&v)) return false;
            break;
        case kFixed64:
            if (!r.Skip(8)) return false;
            break;
        case kFixed32:
            if (!r.Skip(4)) return false;
            break;
        default: return false;
        }
        // An enum number the enum does not name is kept aside (closed enums) or kept as a number
        // (open ones) by the library: it decides.
        if (f.type == FD::TYPE_ENUM && f.field->enum_type()->FindValueByNumber(static_cast<int>(static_cast<std::int32_t>(v))) == nullptr)
            return false;
        if (f.implicitPresence && NegativeZero(f.type, data_ + at)) return false;
        return true;
    }

    bool Value(const WireField& f, std::uint8_t wire, Reader& r, int depth, PlanValue* v) {
        if (f.type == FD::TYPE_MESSAGE || f.type == FD::TYPE_STRING || f.type == FD::TYPE_BYTES) {
            std::uint64_t len;
            if (wire != kLength || !r.Small(&len)) return false;
            // Set after the length has been read, so begin..end covers the payload alone.
            v->begin = r.pos;
            if (!r.Skip(static_cast<std::uint32_t>(len))) return false;
            v->end = r.pos;
            if (f.type == FD::TYPE_MESSAGE) {
                // Looked up on first use, so a type that contains itself does not send
                // WireTypes::Of into endless recursion. The pointer stays good because each
                // WireType has its own heap allocation.
                if (!f.message) f.message = &types_.Of(f.field->message_type());
                const long child = Message(*f.message, v->begin, v->end, depth + 1);
                if (child < 0) return false;
                v->child = static_cast<std::uint32_t>(child);
            } else if (f.checkUtf8 && !ValidUtf8(data_ + v->begin, v->end - v->begin)) {
                return false;
            }
            return true;
        }
        // A repeated field declared packed may also arrive one element at a time; each such
        // element is a value of its own with count 1.
        if (wire == WireOf(f.type)) {
            v->begin = r.pos;
            if (!Scalar(f, r)) return false;
            v->end = r.pos;
            return true;
        }
        if (wire != kLength || !f.packable) return false;  // the library keeps it aside
        std::uint64_t len;
        if (!r.Small(&len)) return false;
        v->begin = r.pos;
        if (!r.Skip(static_cast<std::uint32_t>(len))) return false;
        v->end = r.pos;
        // Bounded by the payload, so an element may not run past it: ten bytes of floats pass two
        // elements and fail on the third. An empty run is accepted with count 0.
        Reader run{data_, v->begin, v->end};
        v->count = 0;
        while (run.pos < run.end) {
            if (!Scalar(f, run)) return false;
            ++v->count;
        }
        return true;
    }

    WireTypes& types_;
    DecodePlan& plan_;
    const unsigned char* data_;
};

}  // namespace

// Entries are keyed by descriptor address and are not dropped, so the descriptors have to live as
// long as this object.
const WireType& WireTypes::Of(const gpb::Descriptor* type) {
    auto it = types_.find(type);
    if (it != types_.end()) return *it->second;
    auto wt = std::make_unique<WireType>();
    wt->type = type;
    const bool proto3 = type->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3;
    // Synthetic oneofs, which proto3 makes for optional fields, are not counted here and do not
    // make a type unusable.
    wt->usable = !type->options().message_set_wire_format() && type->real_oneof_decl_count() == 0 &&
                 type->field_count() <= 0xffff;
    int maxNumber = 0;
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* fd = type->field(i);
        WireField f;
        f.field = fd;
        f.type = fd->type();
        f.repeated = fd->is_repeated();
        f.packable = fd->is_packable();
        f.required = fd->is_required();
        f.implicitPresence = !f.repeated && !fd->has_presence();
        f.checkUtf8 = proto3 && f.type == FD::TYPE_STRING;
        if (f.type == FD::TYPE_GROUP || fd->is_map()) wt->usable = false;
        wt->requiredCount += f.required;
        if (fd->number() > maxNumber) maxNumber = fd->number();
        wt->fields.push_back(f);
    }
    // One longer than the highest number it covers, so that number is a valid index. Fields 1, 5
    // and 2000 give 1025 entries, and 2000 is left to Find's descriptor lookup.
    wt->byNumber.assign(static_cast<std::size_t>(std::min(maxNumber, kTableNumbers) + 1), 0);
    for (int i = 0; i < type->field_count(); ++i) {
        const int number = type->field(i)->number();
        if (number <= kTableNumbers) wt->byNumber[static_cast<std::size_t>(number)] = i + 1;
    }
    // Moving the unique_ptr into the map leaves the object where it is, so the reference remains
    // valid.
    const WireType& out = *wt;
    types_.emplace(type, std::move(wt));
    return out;
}

bool PlanDecode(WireTypes& types, const gpb::Descriptor* type, std::string_view bytes, DecodePlan* plan) try {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
    plan->data = bytes.data();
    // Clearing keeps the capacity, so a plan used again need not allocate afresh.
    plan->messages.clear();
    plan->values.clear();
    if (plan->levels.size() < static_cast<std::size_t>(kPlanDepth) + 1) plan->levels.resize(static_cast<std::size_t>(kPlanDepth) + 1);
    Planner planner(types, *plan, reinterpret_cast<const unsigned char*>(bytes.data()));
    // Empty input is a valid message: it gives one PlanMessage with an empty range, unless the
    // type has required fields.
    return planner.Message(types.Of(type), 0, static_cast<std::uint32_t>(bytes.size()), 0) >= 0;
} catch (const std::exception&) {
    return false;
}

}  // namespace luapb

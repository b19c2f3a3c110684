// The scripts' protobuf module against libprotobuf's own dynamic messages doing the same work: a
// typical game message (scalars, a nested message, a repeated message, repeated text) built from
// values and serialized, and parsed and read back field by field.
#include <benchmark/benchmark.h>

#include "platform/lua/protobuf/Protobuf.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

namespace gpb = google::protobuf;

// Describes the messages in code, without a .proto file or protoc. Both sides start from this one
// set: LuaSide registers its serialized form and CppSide builds file 0 in its pool. No syntax is
// set, so the file counts as proto2.
gpb::FileDescriptorSet BenchSet() {
    gpb::FileDescriptorSet set;
    gpb::FileDescriptorProto* file = set.add_file();
    file->set_name("bench.proto");
    file->set_package("bench");
    auto add = [](gpb::DescriptorProto* m, const char* name, int number, gpb::FieldDescriptorProto::Type type,
                  bool repeated = false, const char* typeName = nullptr) {
        gpb::FieldDescriptorProto* f = m->add_field();
        f->set_name(name);
        f->set_number(number);
        f->set_type(type);
        f->set_label(repeated ? gpb::FieldDescriptorProto::LABEL_REPEATED : gpb::FieldDescriptorProto::LABEL_OPTIONAL);
        // Only message fields need a type name; for scalars the type alone is enough.
        if (typeName) f->set_type_name(typeName);
    };
    using T = gpb::FieldDescriptorProto;
    gpb::DescriptorProto* point = file->add_message_type();
    point->set_name("Point");
    add(point, "x", 1, T::TYPE_FLOAT);
    add(point, "y", 2, T::TYPE_FLOAT);
    gpb::DescriptorProto* item = file->add_message_type();
    item->set_name("Item");
    add(item, "id", 1, T::TYPE_INT32);
    add(item, "count", 2, T::TYPE_INT32);
    gpb::DescriptorProto* player = file->add_message_type();
    player->set_name("Player");
    add(player, "id", 1, T::TYPE_INT64);
    add(player, "name", 2, T::TYPE_STRING);
    add(player, "level", 3, T::TYPE_INT32);
    add(player, "hp", 4, T::TYPE_FLOAT);
    // The leading dot makes the name fully qualified, so it is resolved from the root and not
    // relative to Player.
    add(player, "pos", 5, T::TYPE_MESSAGE, false, ".bench.Point");
    add(player, "items", 6, T::TYPE_MESSAGE, true, ".bench.Item");
    add(player, "tags", 7, T::TYPE_STRING, true);
    return set;
}

// Used by the C++ side only. The script in LuaSide has its own literal 10, and the two must agree
// or the sides would encode different messages.
constexpr int kItems = 10;

// ---- the module ----

struct LuaSide {
    // descriptors is declared before L, so it is already filled when this body runs.
    LuaSide() : L(luaL_newstate()) {
        luaL_openlibs(L);
        vossa_open_protobuf(L);
        // The length is passed because serialized descriptors may contain zero bytes. Lua makes
        // its own copy.
        lua_pushlstring(L, descriptors.data(), descriptors.size());
        lua_setglobal(L, "descriptors");
        // The player table and the encoded bytes are made once, here. encode then only walks the
        // table and serializes it, and decode parses the bytes and adds up every field, so that
        // each one is really read. The id is far below 2^53, so a double holds it exactly.
        const char* setup = R"(
            protobuf = require "protobuf"
            protobuf.register(descriptors)
            player = {id = 123456789012, name = "Alice", level = 42, hp = 87.5, pos = {x = 1.5, y = -2.25},
                      items = {}, tags = {"guild", "vip", "new"}}
            for i = 1, 10 do player.items[i] = {id = 1000 + i, count = i} end
            bytes = protobuf.encode("bench.Player", player)
            function encode() return protobuf.encode("bench.Player", player) end
            function decode()
              local m = protobuf.decode("bench.Player", bytes)
              local sum = m.id + m.level + m.hp + m.pos.x + m.pos.y + #m.name
              for _, it in ipairs(m.items) do sum = sum + it.id + it.count end
              for _, t in ipairs(m.tags) do sum = sum + #t end
              return sum
            end)";
        // Nonzero for a syntax error as well as a runtime error, with the message on top of the
        // stack. Without encode and decode there is nothing to measure, so the program stops.
        if (luaL_dostring(L, setup) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    ~LuaSide() { lua_close(L); }
    // Takes no arguments and asks for one result, which is popped unread, so the stack keeps its
    // height over any number of iterations. The global lookup and the protected call are part of
    // the measured time.
    void Call(const char* function) {
        lua_getglobal(L, function);
        if (lua_pcall(L, 0, 1, 0) != 0) std::abort();
        lua_pop(L, 1);
    }
    std::string descriptors = BenchSet().SerializeAsString();
    lua_State* L;
};

void BM_ModuleEncode(benchmark::State& state) {
    // Built outside the loop, so opening the state and registering the descriptors are not
    // measured.
    LuaSide lua;
    for (auto _ : state) lua.Call("encode");
}
BENCHMARK(BM_ModuleEncode);

void BM_ModuleDecode(benchmark::State& state) {
    LuaSide lua;
    for (auto _ : state) lua.Call("decode");
}
BENCHMARK(BM_ModuleDecode);

// ---- libprotobuf directly ----

struct CppSide {
    // The order matters: the descriptor is found only after the file is in the pool, the prototype
    // needs the descriptor, and Build needs both.
    CppSide() {
        gpb::FileDescriptorSet set = BenchSet();
        pool.BuildFile(set.file(0));
        player = pool.FindMessageTypeByName("bench.Player");
        prototype = factory.GetPrototype(player);
        std::unique_ptr<gpb::Message> m(Build());
        bytes = m->SerializeAsString();
    }
    // The lookup by name happens on every access and is measured with it, much as the script finds
    // its table fields by name. The names must match those in BenchSet, as an unknown one gives
    // null.
    const gpb::FieldDescriptor* F(const gpb::Descriptor* d, const char* name) { return d->FindFieldByName(name); }
    // Fills a new message with the same values as the script's player table. The caller owns the
    // result; the nested messages belong to it and are freed with it.
    gpb::Message* Build() {
        gpb::Message* m = prototype->New();
        const gpb::Reflection* r = m->GetReflection();
        r->SetInt64(m, F(player, "id"), 123456789012);
        r->SetString(m, F(player, "name"), "Alice");
        r->SetInt32(m, F(player, "level"), 42);
        r->SetFloat(m, F(player, "hp"), 87.5f);
        gpb::Message* pos = r->MutableMessage(m, F(player, "pos"));
        // A Reflection object serves one message type only, so the nested message is filled
        // through its own.
        pos->GetReflection()->SetFloat(pos, F(pos->GetDescriptor(), "x"), 1.5f);
        pos->GetReflection()->SetFloat(pos, F(pos->GetDescriptor(), "y"), -2.25f);
        for (int i = 1; i <= kItems; ++i) {
            gpb::Message* item = r->AddMessage(m, F(player, "items"));
            item->GetReflection()->SetInt32(item, F(item->GetDescriptor(), "id"), 1000 + i);
            item->GetReflection()->SetInt32(item, F(item->GetDescriptor(), "count"), i);
        }
        for (const char* tag : {"guild", "vip", "new"}) r->AddString(m, F(player, "tags"), tag);
        return m;
    }
    // Adds up the same fields as the script's decode, taking the length of each text. For the
    // message from Build the sum is 123456799266.75, of which the ten items give 10110 (ids 10055,
    // counts 55) and the tags 11.
    double Read(const gpb::Message& m) {
        const gpb::Reflection* r = m.GetReflection();
        double sum = static_cast<double>(r->GetInt64(m, F(player, "id"))) + r->GetInt32(m, F(player, "level")) +
                     r->GetFloat(m, F(player, "hp")) + r->GetString(m, F(player, "name")).size();
        const gpb::Message& pos = r->GetMessage(m, F(player, "pos"));
        sum += pos.GetReflection()->GetFloat(pos, F(pos.GetDescriptor(), "x")) +
               pos.GetReflection()->GetFloat(pos, F(pos.GetDescriptor(), "y"));
        const gpb::FieldDescriptor* items = F(player, "items");
        for (int i = 0; i < r->FieldSize(m, items); ++i) {
            const gpb::Message& item = r->GetRepeatedMessage(m, items, i);
            sum += item.GetReflection()->GetInt32(item, F(item.GetDescriptor(), "id")) +
                   item.GetReflection()->GetInt32(item, F(item.GetDescriptor(), "count"));
        }
        const gpb::FieldDescriptor* tags = F(player, "tags");
        for (int i = 0; i < r->FieldSize(m, tags); ++i) sum += r->GetRepeatedString(m, tags, i).size();
        return sum;
    }
    // The pool must outlive the factory built on it, and the factory must outlive the messages
    // made from its prototypes; this order of members ensures the first.
    gpb::DescriptorPool pool;
    gpb::DynamicMessageFactory factory{&pool};
    const gpb::Descriptor* player = nullptr;
    // Owned by the factory and used only to create messages with New.
    const gpb::Message* prototype = nullptr;
    std::string bytes;
};

void BM_LibprotobufEncode(benchmark::State& state) {
    CppSide cpp;
    for (auto _ : state) {
        // Creating, filling and freeing the message are all measured, since the work compared is
        // from plain values to bytes.
        std::unique_ptr<gpb::Message> m(cpp.Build());
        std::string out = m->SerializeAsString();
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_LibprotobufEncode);

void BM_LibprotobufDecode(benchmark::State& state) {
    CppSide cpp;
    for (auto _ : state) {
        // A new message each time, so no memory is reused from the last parse.
        std::unique_ptr<gpb::Message> m(cpp.prototype->New());
        m->ParseFromString(cpp.bytes);
        benchmark::DoNotOptimize(cpp.Read(*m));
    }
}
BENCHMARK(BM_LibprotobufDecode);

}  // namespace

BENCHMARK_MAIN();

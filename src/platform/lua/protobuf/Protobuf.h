#pragma once
// The scripts' protocol-buffers module, `local protobuf = require "protobuf"`, over libprotobuf's
// descriptor pool and dynamic messages. Each Lua state that opens it has its own set of types.
//
//   protobuf.register(bytes) -> true
//   protobuf.register_file(path) -> true
//       Registers a serialized FileDescriptorSet (`protoc -o x.pb --include_imports ...`); files
//       may import files registered before. Raises an error on a bad set or unreadable file.
//   protobuf.encode(typename, table) -> bytes
//       Raises an error on an unknown type, a key that is no field, a value of the wrong type or
//       range, two members of one oneof, missing required fields, or tables nested deeper than
//       100 levels (as a table that contains itself is).
//   protobuf.decode(typename, bytes) -> table | false, message
//       false and a message on an unknown type, malformed bytes or missing required fields.
//   protobuf.pack(format, ...) -> bytes
//       format: "typename field1 field2 ..." (blank-separated); one value per listed field, in
//       that order, each as encode takes it; nil leaves the field unset. Errors as encode.
//   protobuf.unpack(format, bytes) -> value1, value2, ...
//       The listed fields as decode shows them (defaults when absent). Raises an error on bad
//       bytes, since false could not be told from the values.
//   protobuf.check(typename) -> boolean (whether a message type of that name is registered)
//   protobuf.enum_id(enumtype, name) -> number | nil, message
//   protobuf.default(typename [, table]) -> table
//       A new table (or the given one, filled in place where its keys are nil) holding every
//       scalar and enum field's default and an empty array for every repeated field; message
//       fields are left out. Raises an error on an unknown type.
//   protobuf.extract(table) -> table
//       Makes a decoded message plain, in place and recursively: absent fields get their defaults
//       written in (message fields stay nil), metatables are removed. For the shared absent
//       message (see below) answers a new table of defaults; any other table comes back unchanged.
//
// Type names are fully qualified ("pkg.Outer.Inner"), with or without a leading '.'.
//
// Values: a message is a table keyed by field names; a repeated field is an array (1..n, no
// holes); a map field is an array of {key = k, value = v} entries in no particular order.
// Integers are Lua numbers, checked to be whole and in the field's range. 64-bit fields also take
// decimal strings and decode as numbers while |v| <= 2^53, as decimal strings beyond, so no
// value is ever rounded. float fields round from the Lua number (beyond float's range to an
// infinity). bool fields take booleans only; string and bytes fields take strings only (proto3
// string fields must be UTF-8). Enums decode as value names and encode from names or numbers; a
// number that a proto3 enum does not name stays a number.
//
// Decoded tables carry the fields present in the bytes, plus an empty array for each repeated
// field without elements. Their metatable serves absent fields: scalars read as their declared
// defaults, enums as the default value's name, and an absent message field as the one shared,
// read-only absent message of its type, whose own fields read as defaults; writing into it raises
// an error. Encoding the absent message as a field leaves the field unset, so decode then encode
// gives back the same bytes. To test presence, use rawget(msg, "field"). Unknown fields and
// extensions are not kept.
struct lua_State;

// The module's open function: answers the module table (a fresh type set for this state).
extern "C" int luaopen_protobuf_c(lua_State* L);

// Makes `require "protobuf"` answer the module in this state: through package.preload when the
// package library is open, otherwise by storing the opened module in package.loaded's registry
// table, which a later opening of the package library keeps.
void vossa_open_protobuf(lua_State* L);

#include "app/ScriptApiReference.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/TypeRegistry.h"

namespace Com::Vossa::Framework::App {

namespace {

using engine::EnumInfo;
using engine::MethodInfo;
using engine::PropertyInfo;
using engine::TypeInfo;
using engine::Variant;
using Json = nlohmann::ordered_json;

// Visible types by full name; the order of the registry is the order of the rooms, not of reading.
std::vector<const TypeInfo*> VisibleTypes() {
    std::vector<const TypeInfo*> types;
    for (const TypeInfo* t : engine::TypeRegistry::Global().Types())
        if (t->scriptVisible) types.push_back(t);
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->fullName < b->fullName; });
    return types;
}

// The visible ancestors, nearest first: the binding gives a class their members too.
std::vector<const TypeInfo*> VisibleBases(const TypeInfo& type) {
    std::vector<const TypeInfo*> bases;
    for (const TypeInfo* t = type.base; t; t = t->base)
        if (t->scriptVisible) bases.push_back(t);
    return bases;
}

std::string ValueText(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Nil: return "nil";
        case Variant::Kind::String: return Json(v.ToText()).dump();
        default: return v.ToText();
    }
}

std::string Type(std::string (*f)()) { return f ? f() : std::string(); }

struct Call {
    std::vector<std::string> args;
    std::vector<std::string> defaults;  // one per trailing argument that has one
    std::string result;
    std::vector<std::string> outs;
};

Call CallOf(const MethodInfo::Overload& o) {
    Call c;
    if (o.argTypes) c.args = o.argTypes();
    for (const auto& d : o.defaults) c.defaults.push_back(ValueText(d));
    c.result = Type(o.resultType);
    if (o.outTypes) c.outs = o.outTypes();
    return c;
}

std::string CallText(const std::string& name, const Call& c) {
    std::string s = name + "(";
    const std::size_t firstDefault = c.args.size() - std::min(c.args.size(), c.defaults.size());
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        if (i) s += ", ";
        s += "a" + std::to_string(i + 1) + ": " + c.args[i];
        if (i >= firstDefault) s += " = " + c.defaults[i - firstDefault];
    }
    s += ")";
    std::vector<std::string> results;
    if (!c.result.empty()) results.push_back(c.result);
    for (const auto& out : c.outs) results.push_back(out + " (out)");
    for (std::size_t i = 0; i < results.size(); ++i) s += (i ? ", " : " -> ") + results[i];
    return s;
}

std::string PropertyType(const PropertyInfo& p) { return p.docType ? p.docType() : p.typeName; }

std::string EnumText(const EnumInfo& e) {
    std::string s;
    for (const auto& [k, v] : e.values) s += (s.empty() ? "" : ", ") + k + " = " + std::to_string(v);
    return s;
}

std::set<std::string> Namespaces() {
    std::set<std::string> out;
    auto add = [&](const std::string& ns) {
        if (ns.empty()) return;
        for (std::size_t dot = ns.find('.');; dot = ns.find('.', dot + 1)) {
            out.insert(ns.substr(0, dot));
            if (dot == std::string::npos) break;
        }
    };
    for (const TypeInfo* t : VisibleTypes()) add(t->ns);
    for (const auto& [ns, e] : engine::TypeRegistry::Global().Enums()) add(ns);
    return out;
}

}  // namespace

const std::vector<BootGlobal>& BootGlobals() {
    static const std::vector<BootGlobal> globals = {
        {"print", "print(...)",
         "each argument through tostring, joined with one blank, logged as the ordinary line \"LUA: \" + text (shown with "
         "full logging)"},
        {"require", "require(name)",
         "loads a module once: \"a.b\" and \"a/b.lua\" both name the file a/b.lua, read from Lua/ in editor mode or from "
         "the script bundle lua/a/b.lua.bytes; a missing file logs an error and runs as an empty chunk"},
        {"dofile", "dofile(name) -> results", "runs the file the module loader finds for name, every time"},
        {"loadfile", "loadfile(name) -> function", "compiles the file the module loader finds for name without running it"},
        {"lpeg", "lpeg (table); require \"lpeg\"", "the LPeg pattern library (on while Const.UseLpeg is true, the default)"},
        {"protobuf", "require \"protobuf\"",
         "the protocol-buffers module (on while Const.UsePbc is true, the default): register, register_file, encode, decode, "
         "pack, unpack, check, enum_id, default, extract"},
    };
    return globals;
}

std::string ScriptApiMarkdown() {
    std::string md;
    md += "# Script API reference\n\n";
    md += "Everything the scripts can reach, generated from the type registry by `build/bin/player api`; do not edit.\n";
    md += "Regenerate it with `build/bin/player api > docs/script-api.md` after changing a class's `Bind`.\n\n";
    md += "Reading it: a class `A.B.C` is the table `A.B.C` in the scripts. Instance methods are called with `:`\n";
    md += "(`obj:Method(...)`), static methods and properties with `.`. `a1: integer = 0` is an argument with its\n";
    md += "default; `-> T` is the result; `T (out)` is an extra result that an out-parameter gives back. `object`\n";
    md += "arguments take the class named; `X or nil` accepts nil; `function(A) -> R` accepts a script function.\n\n";

    md += "## Globals the boot installs\n\nBeside Lua 5.1's standard libraries and the namespace tables below:\n\n";
    for (const auto& g : BootGlobals()) md += "- `" + g.signature + "`: " + g.about + "\n";

    md += "\n## Namespace tables\n\n";
    for (const auto& ns : Namespaces()) md += "- `" + ns + "`\n";

    const auto enums = engine::TypeRegistry::Global().Enums();
    if (!enums.empty()) {
        md += "\n## Enums\n\n";
        std::map<std::string, const EnumInfo*> sorted;
        for (const auto& [ns, e] : enums) sorted[ns.empty() ? e.name : ns + "." + e.name] = &e;
        for (const auto& [name, e] : sorted) md += "- `" + name + "`: " + EnumText(*e) + "\n";
    }

    md += "\n## Classes\n";
    for (const TypeInfo* t : VisibleTypes()) {
        md += "\n### " + t->fullName + "\n\n";
        const auto bases = VisibleBases(*t);
        if (!bases.empty()) {
            md += "Base:";
            for (std::size_t i = 0; i < bases.size(); ++i) md += std::string(i ? " <" : "") + " `" + bases[i]->fullName + "`";
            md += " (their members too)\n";
        }
        if (t->addComponent) md += "A component: scenes and `AddComponent` name it.\n";
        if (!bases.empty() || t->addComponent) md += "\n";
        bool any = false;
        for (const auto& m : t->methods) {
            for (const auto& o : m->overloads) {
                md += std::string("- ") + (m->isStatic ? "static " : "") + "`" + CallText(m->name, CallOf(o)) + "`\n";
                any = true;
            }
        }
        for (const auto& p : t->properties) {
            if (!p->scriptVisible) continue;
            md += std::string("- ") + (p->isStatic ? "static " : "") + "property `" + p->name + ": " + PropertyType(*p) + "` (" +
                  (p->readOnly() ? "read-only" : "read-write") + ")\n";
            any = true;
        }
        for (const auto& e : t->enums) {
            md += "- enum `" + e.name + "`: " + EnumText(e) + "\n";
            any = true;
        }
        for (const auto& [k, v] : t->constants) {
            md += "- constant `" + k + " = " + ValueText(v) + "`\n";
            any = true;
        }
        if (!any) md += "- (no members of its own)\n";
    }
    return md;
}

std::string ScriptApiJson() {
    Json doc;
    Json globals = Json::array();
    for (const auto& g : BootGlobals()) globals.push_back({{"name", g.name}, {"signature", g.signature}, {"about", g.about}});
    doc["globals"] = globals;
    doc["namespaces"] = Namespaces();
    Json enums = Json::array();
    for (const auto& [ns, e] : engine::TypeRegistry::Global().Enums()) {
        Json values = Json::object();
        for (const auto& [k, v] : e.values) values[k] = v;
        enums.push_back({{"namespace", ns}, {"name", e.name}, {"values", values}});
    }
    doc["enums"] = enums;
    Json classes = Json::array();
    for (const TypeInfo* t : VisibleTypes()) {
        Json c = {{"name", t->fullName}, {"namespace", t->ns}, {"component", static_cast<bool>(t->addComponent)}};
        Json bases = Json::array();
        for (const TypeInfo* b : VisibleBases(*t)) bases.push_back(b->fullName);
        c["bases"] = bases;
        Json methods = Json::array();
        for (const auto& m : t->methods) {
            Json overloads = Json::array();
            for (const auto& o : m->overloads) {
                const Call call = CallOf(o);
                overloads.push_back({{"arguments", call.args},
                                     {"defaults", call.defaults},
                                     {"result", call.result.empty() ? Json() : Json(call.result)},
                                     {"out", call.outs}});
            }
            methods.push_back({{"name", m->name}, {"static", m->isStatic}, {"overloads", overloads}});
        }
        c["methods"] = methods;
        Json properties = Json::array();
        for (const auto& p : t->properties) {
            if (!p->scriptVisible) continue;
            properties.push_back({{"name", p->name}, {"type", PropertyType(*p)}, {"static", p->isStatic}, {"readOnly", p->readOnly()}});
        }
        c["properties"] = properties;
        Json typeEnums = Json::array();
        for (const auto& e : t->enums) {
            Json values = Json::object();
            for (const auto& [k, v] : e.values) values[k] = v;
            typeEnums.push_back({{"name", e.name}, {"values", values}});
        }
        c["enums"] = typeEnums;
        Json constants = Json::object();
        for (const auto& [k, v] : t->constants) constants[k] = ValueText(v);
        c["constants"] = constants;
        classes.push_back(c);
    }
    doc["classes"] = classes;
    return doc.dump(2) + "\n";
}

}  // namespace Com::Vossa::Framework::App

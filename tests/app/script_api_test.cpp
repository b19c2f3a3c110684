// Every name the scripts can reach through the type registry (types, members, enums), compared with
// the committed list and the committed reference (docs/script-api.md). VOSSA_WRITE_SCRIPT_API=1
// rewrites both instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <set>

#include "app/ScriptApiReference.h"
#include "core/ScriptHost.h"
#include "platform/engine/TypeRegistry.h"
#include "support/EngineFixture.h"
#include "support/Files.h"

namespace {

// Turns the type registry into sorted text lines, one for each type, overload, property, enum
// value and constant, so that a change in the script API shows up as a changed line.
std::vector<std::string> Listing() {
    std::vector<std::string> lines;
    const auto& registry = engine::TypeRegistry::Global();
    for (const engine::TypeInfo* t : registry.Types()) {
        std::string head = "type " + t->fullName;
        if (t->base) head += " : " + t->base->fullName;
        if (!t->scriptVisible) head += " hidden";
        if (t->addComponent) head += " component";
        lines.push_back(head);
        for (const auto& m : t->methods) {
            // Overloads get separate lines, and the minimum argument count is part of the text, so
            // making a parameter optional also counts as a change.
            for (const auto& o : m->overloads)
                lines.push_back(t->fullName + (m->isStatic ? " static " : " method ") + m->name + o.signature() + " min " +
                                std::to_string(o.minArgs));
        }
        for (const auto& p : t->properties)
            lines.push_back(t->fullName + (p->isStatic ? " static-property " : " property ") + p->name + " " + p->typeName +
                            (p->readOnly() ? " ro" : " rw") + (p->scriptVisible ? "" : " hidden"));
        for (const auto& e : t->enums)
            for (const auto& [k, v] : e.values) lines.push_back(t->fullName + " enum " + e.name + "." + k + " = " + std::to_string(v));
        for (const auto& [k, v] : t->constants) lines.push_back(t->fullName + " constant " + k + " = " + v.ToText());
    }
    // These enums belong to a namespace instead of a type. With an empty namespace the dot
    // remains: an enum Mode with On = 1 would be listed as "enum .Mode.On = 1".
    for (const auto& [ns, e] : registry.Enums())
        for (const auto& [k, v] : e.values) lines.push_back("enum " + ns + "." + e.name + "." + k + " = " + std::to_string(v));
    // The set differences in the test need sorted input, and sorting also makes the list
    // independent of the order of registration.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

TEST(ScriptApi, MatchesTheCommittedList) {
    const std::string path = std::string(VOSSA_SOURCE_DIR) + "/tests/fixtures/api/script_api.txt";
    std::vector<std::string> now = Listing();
    // Only the exact value "1" rewrites the list. The null test comes first because a std::string
    // must not be built from a null pointer.
    if (std::getenv("VOSSA_WRITE_SCRIPT_API") && std::string(std::getenv("VOSSA_WRITE_SCRIPT_API")) == "1") {
        std::ofstream out(path, std::ios::trunc);
        for (const auto& l : now) out << l << "\n";
        // A rewriting run ends as skipped, so it can't pass for a successful comparison.
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::vector<std::string> committed;
    // The lines are used in file order, so the committed list must keep the order that Listing()
    // sorts into, or the differences below are not reliable.
    for (std::string l; std::getline(in, l);) committed.push_back(l);
    std::vector<std::string> missing, added;
    // A changed line appears on both sides: a property that turns from "ro" to "rw" gives one "- "
    // line and one "+ " line. Repeated lines are counted, so losing one of two equal lines is
    // reported too.
    std::set_difference(committed.begin(), committed.end(), now.begin(), now.end(), std::back_inserter(missing));
    std::set_difference(now.begin(), now.end(), committed.begin(), committed.end(), std::back_inserter(added));
    std::ostringstream why;
    for (const auto& l : missing) why << "- " << l << "\n";
    for (const auto& l : added) why << "+ " << l << "\n";
    EXPECT_TRUE(missing.empty() && added.empty()) << why.str();
}

namespace {

const std::string kReference = std::string(VOSSA_SOURCE_DIR) + "/docs/script-api.md";

bool Writing() {
    const char* w = std::getenv("VOSSA_WRITE_SCRIPT_API");
    return w && std::string(w) == "1";
}

// The part of the reference that describes one class: from its heading to the next.
std::string Section(const std::string& doc, const std::string& fullName) {
    // The line breaks on both sides make the whole heading match, so looking for "A.B" does not
    // find the section of "A.Bc".
    const std::string head = "\n### " + fullName + "\n";
    const auto at = doc.find(head);
    if (at == std::string::npos) return {};
    // The last class has no following heading, and its section then runs to the end of the
    // document.
    const auto end = doc.find("\n### ", at + head.size());
    return doc.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

TEST(ScriptApiReference, TheCommittedReferenceIsWhatTheBuildGenerates) {
    const std::string now = Com::Vossa::Framework::App::ScriptApiMarkdown();
    if (Writing()) {
        testsupport::Put(kReference, now);
        GTEST_SKIP() << "wrote " << kReference;
    }
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both documents.
    EXPECT_TRUE(testsupport::Slurp(kReference) == now)
        << "docs/script-api.md is not what `build/bin/player api` prints; regenerate it with build/bin/player api > docs/script-api.md";
}

TEST(ScriptApiReference, TheCommittedReferenceNamesEveryVisibleMemberAndNoHiddenOne) {
    const std::string doc = testsupport::Slurp(kReference);
    ASSERT_FALSE(doc.empty()) << kReference;
    for (const engine::TypeInfo* t : engine::TypeRegistry::Global().Types()) {
        SCOPED_TRACE(t->fullName);
        const std::string section = Section(doc, t->fullName);
        // A hidden type must have no section at all, so there are no members to look up and the
        // loop moves on.
        if (!t->scriptVisible) {
            EXPECT_TRUE(section.empty()) << "a hidden type is in the reference";
            continue;
        }
        ASSERT_FALSE(section.empty()) << "no section for the class";
        // The backtick and the bracket enclose the full name, so a method "Step" is not taken as
        // present because of "DoStep(".
        for (const auto& m : t->methods)
            EXPECT_NE(section.find("`" + m->name + "("), std::string::npos) << "method " << m->name;
        for (const auto& p : t->properties) {
            const bool listed = section.find("property `" + p->name + ":") != std::string::npos;
            // The equality works both ways: a visible property has to be listed and a hidden one
            // must not be.
            EXPECT_EQ(listed, p->scriptVisible) << "property " << p->name;
        }
        for (const auto& e : t->enums) EXPECT_NE(section.find("enum `" + e.name + "`"), std::string::npos) << "enum " << e.name;
    }
    // Namespace enums are searched for in the whole document, by their qualified name, or by the
    // bare name if the namespace is empty.
    for (const auto& [ns, e] : engine::TypeRegistry::Global().Enums())
        EXPECT_NE(doc.find("`" + (ns.empty() ? e.name : ns + "." + e.name) + "`"), std::string::npos) << e.name;
}

class ScriptApiGlobals : public testsupport::EngineTest {};

// A booted script state holds Lua's own globals, the registry's tables and the globals the
// reference documents; nothing else.
TEST_F(ScriptApiGlobals, EveryGlobalOfAScriptStateIsDocumented) {
    Com::Vossa::Framework::Manager::ScriptHost host("globals");
    // The names are collected in a local table and stored in a global only after the loop, because
    // adding a key to _G while pairs walks it is not allowed in Lua.
    host.DoString("local names = {} for k in pairs(_G) do names[#names + 1] = k end table.sort(names) __names = table.concat(names, ' ')");
    // This set may name more than a given Lua build offers, since only globals absent from it are
    // reported.
    std::set<std::string> known = {"_G", "_VERSION", "assert", "collectgarbage", "coroutine", "debug", "error", "gcinfo",
                                   "getfenv", "getmetatable", "io", "ipairs", "load", "loadstring", "math", "module", "newproxy",
                                   "next", "os", "package", "pairs", "pcall", "rawequal", "rawget", "rawlen", "rawset", "select",
                                   "setfenv", "setmetatable", "string", "table", "tonumber", "tostring", "type", "unpack",
                                   "xpcall", "jit", "bit", "__names"};
    // Scripts see just the first part of a dotted name as a global, so "Com.Vossa.Framework"
    // contributes "Com". A name without a dot is inserted whole, as find then returns npos.
    for (const engine::TypeInfo* t : engine::TypeRegistry::Global().Types())
        if (t->scriptVisible) known.insert(t->fullName.substr(0, t->fullName.find('.')));
    for (const auto& [ns, e] : engine::TypeRegistry::Global().Enums()) known.insert(ns.substr(0, ns.find('.')));
    for (const auto& g : Com::Vossa::Framework::App::BootGlobals()) known.insert(g.name);
    std::istringstream names(host.GetValue("__names").ToText());
    std::vector<std::string> undocumented;
    for (std::string name; names >> name;)
        if (!known.count(name)) undocumented.push_back(name);
    EXPECT_EQ(undocumented, std::vector<std::string>{});
    // The opposite direction: each documented global must really exist. For a global g the chunk
    // is "__has = g ~= nil", which reads as "true" only if it is set.
    for (const auto& g : Com::Vossa::Framework::App::BootGlobals()) {
        // The protobuf module is required, not a global.
        host.DoString("__has = " + (g.name == "protobuf" ? std::string("require('protobuf')") : g.name) + " ~= nil");
        EXPECT_EQ(host.GetValue("__has").ToText(), "true") << g.name;
    }
}

// Every name the scripts can reach through the type registry (types, members, enums), compared with
// the committed list. VOSSA_WRITE_SCRIPT_API=1 rewrites the list instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/TypeRegistry.h"

namespace {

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
    for (const auto& [ns, e] : registry.Enums())
        for (const auto& [k, v] : e.values) lines.push_back("enum " + ns + "." + e.name + "." + k + " = " + std::to_string(v));
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

TEST(ScriptApi, MatchesTheCommittedList) {
    const std::string path = std::string(VOSSA_SOURCE_DIR) + "/tests/fixtures/api/script_api.txt";
    std::vector<std::string> now = Listing();
    if (const char* w = std::getenv("VOSSA_WRITE_SCRIPT_API"); w && std::string(w) == "1") {
        std::ofstream out(path, std::ios::trunc);
        for (const auto& l : now) out << l << "\n";
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::vector<std::string> committed;
    for (std::string l; std::getline(in, l);) committed.push_back(l);
    std::vector<std::string> missing, added;
    std::set_difference(committed.begin(), committed.end(), now.begin(), now.end(), std::back_inserter(missing));
    std::set_difference(now.begin(), now.end(), committed.begin(), committed.end(), std::back_inserter(added));
    std::ostringstream why;
    for (const auto& l : missing) why << "- " << l << "\n";
    for (const auto& l : added) why << "+ " << l << "\n";
    EXPECT_TRUE(missing.empty() && added.empty()) << why.str();
}

#include "account/Localize.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "account/LocalizeTexts.h"
#include "core/CompositeFormat.h"

namespace {

using Table = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

// Culture -> key -> text, built on first use.
const Table& Texts() {
    static const Table table = [] {
        Table t;
        for (const auto& culture : localize_texts::Cultures()) {
            auto& texts = t[culture.culture];
            for (std::size_t i = 0; i < culture.count; ++i) texts.emplace(culture.entries[i].key, culture.entries[i].text);
        }
        return t;
    }();
    return table;
}

std::mutex& CultureMutex() {
    static std::mutex m;
    return m;
}
std::string& CultureValue() {
    static std::string c;
    return c;
}

// "zh_CN.UTF-8@x" -> "zh-CN"; "C", "POSIX" and empty -> "".
std::string CultureFromLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string out(locale);
    for (char& ch : out)
        if (ch == '_') ch = '-';
    return out;
}

std::string UserInterfaceCulture() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return CultureFromLocale(v);
    }
    return {};
}

// "th-TH" -> "th-TH", "th", "" (each compared without regard to case).
std::vector<std::string> FallbackChain(std::string culture) {
    for (char& ch : culture) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::vector<std::string> chain;
    while (!culture.empty()) {
        chain.push_back(culture);
        const size_t dash = culture.rfind('-');
        culture = dash == std::string::npos ? std::string() : culture.substr(0, dash);
    }
    chain.emplace_back();
    return chain;
}

const std::string* Lookup(const std::string& culture, std::string_view key) {
    const Table& texts = Texts();
    for (const std::string& c : FallbackChain(culture)) {
        for (const auto& [name, table] : texts) {
            if (c.size() != name.size()) continue;
            bool same = true;
            for (size_t i = 0; i < c.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(name[i])) == static_cast<unsigned char>(c[i]);
            if (!same) continue;
            auto it = table.find(key);
            if (it != table.end()) return &it->second;
        }
    }
    return nullptr;
}

}  // namespace

std::string Localize::Culture() {
    std::lock_guard lock(CultureMutex());
    return CultureValue();
}

void Localize::SetCulture(std::string culture) {
    std::lock_guard lock(CultureMutex());
    CultureValue() = std::move(culture);
}

std::string Localize::EffectiveCulture() {
    std::string c;
    {
        std::lock_guard lock(CultureMutex());
        c = CultureValue();
    }
    return c.empty() ? UserInterfaceCulture() : c;
}

std::string Localize::Text(std::string_view key) {
    const std::string* text = Lookup(EffectiveCulture(), key);
    return text ? *text : std::string();
}

bool Localize::Has(std::string_view key) { return Lookup({}, key) != nullptr; }

std::vector<std::string> Localize::Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, text] : Texts().at("")) keys.push_back(key);
    return keys;
}

std::string Localize::Format(std::string_view text, std::initializer_list<std::string> args) {
    const std::vector<std::string> values(args);
    try {
        return Com::Vossa::Framework::Utils::CompositeFormat(text, values);
    } catch (const std::exception&) {
        return std::string(text);
    }
}

#pragma once
// The table of texts behind Localize, one block per culture ("" is the base culture).
#include <cstddef>
#include <span>

namespace localize_texts {

struct TextEntry {
    const char* key;
    const char* text;
};

struct CultureTexts {
    const char* culture;
    const TextEntry* entries;
    std::size_t count;
};

std::span<const CultureTexts> Cultures();

}  // namespace localize_texts

#pragma once
// The key-to-text table that templates use instead of texts, read from the language file
// ("language.txt", a bundle holding one text asset of that name). Lines are key, comma, value: the
// key is everything before the first comma, the value everything after it. The table is shared by
// the whole process and empty until a pack update's finishing step loads it. Main thread only.
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class LocalizationManager {
public:
    static constexpr const char* LocalizeFile = "language.txt";

    static LocalizationManager& Instance();

    void Init() { parseLocalizeFile(); }
    // Reads the language file again; without one the table stays empty.
    void parseLocalizeFile();
    // Parses text into the table (after emptying it).
    void ParseText(std::string_view text);
    // The text of key, or key itself.
    std::string getValueByKey(const std::string& key) const;

    static const std::map<std::string, std::string>& languageDict() { return dict_; }

private:
    LocalizationManager() = default;
    static std::map<std::string, std::string> dict_;
};

// Puts the text of its key into the label on its object, once, when it is created.
class LocalizationText : public engine::Component {
public:
    std::string key;

    void setKey(const std::string& str) { key = str; }

    void Awake() override;
    void Start() override;

    static void Bind(engine::TypeBuilder<LocalizationText>& b);
};

}  // namespace Com::Vossa::Framework::Manager

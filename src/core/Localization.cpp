#include "core/Localization.h"

#include "core/FileUtils.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UILabel.h"

namespace Com::Vossa::Framework::Manager {

std::map<std::string, std::string> LocalizationManager::dict_;

namespace {
// These lines go to the engine's log whatever the logging switch says.
void Direct(engine::LogType type, const std::string& text) { engine::Console::Write(type, text); }
}  // namespace

LocalizationManager& LocalizationManager::Instance() {
    static LocalizationManager instance;
    return instance;
}

void LocalizationManager::parseLocalizeFile() {
    dict_.clear();
    const std::optional<std::string> text = Utils::FileUtils::ReadAssetText(LocalizeFile);
    if (!text) return;
    ParseText(*text);
}

void LocalizationManager::ParseText(std::string_view text) {
    dict_.clear();
    // Editors that save UTF-8 with a byte-order mark would otherwise glue it to the first key.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        // CR LF ends count as LF; a lone CR elsewhere stays.
        if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
        from = end + 1;
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) {
            Direct(engine::LogType::Warning,
                   "Invalid comma index : -1, the text is " + std::string(line) + ", now skip this line");
            continue;
        }
        std::string key(line.substr(0, comma));
        // A repeated key keeps its first text; the rest of the file still loads.
        if (dict_.contains(key)) {
            Direct(engine::LogType::Warning, "Duplicate key " + key + " in " + LocalizeFile + ", the later line is skipped");
            continue;
        }
        dict_.emplace(std::move(key), std::string(line.substr(comma + 1)));
    }
}

std::string LocalizationManager::getValueByKey(const std::string& key) const {
    auto it = dict_.find(key);
    return it == dict_.end() ? key : it->second;
}

void LocalizationText::Awake() {
    if (!enabled()) return;
    const std::string text = LocalizationManager::Instance().getValueByKey(key);
    if (auto* label = GetComponent<toolkit::UILabel>()) label->set_text(text);
    Direct(engine::LogType::Log, "[wvdebug] Localization: " + gameObject().name() + " text set as .." + text);
}

void LocalizationText::Start() { Direct(engine::LogType::Log, "Start LocalizationText on " + gameObject().name()); }

void LocalizationText::Bind(engine::TypeBuilder<LocalizationText>& b) {
    b.Hidden().Base<engine::Component>().AsComponent().Property("key", &LocalizationText::key).Method("setKey", [](LocalizationText& t, const std::string& s) {
        t.setKey(s);
    });
}

}  // namespace Com::Vossa::Framework::Manager

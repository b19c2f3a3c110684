// The language table read from a real "language.txt" bundle: line ends, a byte-order mark, a
// repeated key, lines without a comma, and the component that shows a key's text.
#include <filesystem>
#include <map>

#include "content/ContentFixture.h"
#include "core/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/toolkit/UILabel.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Manager::LocalizationManager;
using Com::Vossa::Framework::Manager::LocalizationText;

namespace {

// Writes small language.txt bundles, has LocalizationManager parse them, and compares the table,
// the number of warned lines and the text a label shows. Before a bundle already on disk is
// changed, the engine is reset and bundles_ dropped; Bundles() runs again after the change, so the
// parse meets the new content. The table is read through a static accessor, so the checks see
// whatever the latest parse left there.
class Language : public ContentTest {};

TEST_F(Language, ReadsKeysAndValuesAsTheFileHasThem) {
    struct Case {
        const char* name;
        std::string file;
        std::map<std::string, std::string> table;
        int skipped;  // lines warned about as having no comma
    };
    // A line is split at its first comma, so "title,two words, separated" yields the value "two
    // words, separated". A final line break leaves an empty last line, which has no comma and
    // counts as skipped: that is the 1 in the repeated-key case, not the second "a".
    const Case cases[] = {
        {"LF ends, a final line break", "title,two words, separated\nok,OK\n", {{"title", "two words, separated"}, {"ok", "OK"}}, 1},
        {"CR LF ends", "a,1\r\nb,2\r\n", {{"a", "1"}, {"b", "2"}}, 1},
        {"a lone CR stays", "a,x\ry\nb,2", {{"a", "x\ry"}, {"b", "2"}}, 0},
        {"byte-order mark", "\xEF\xBB\xBFstart,Start\nend,End", {{"start", "Start"}, {"end", "End"}}, 0},
        {"line without a comma", "a,1\nno comma here\nb,2", {{"a", "1"}, {"b", "2"}}, 1},
        {"repeated key keeps the first and reads on", "a,first\na,second\nb,2\r\n", {{"a", "first"}, {"b", "2"}}, 1},
        {"values are not unescaped or trimmed", " k ,\\n v ", {{" k ", "\\n v "}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEngine();
        bundles_ = nullptr;
        WriteBundle("language.txt", c.file);
        Bundles();
        testsupport::ConsoleCapture console;
        LocalizationManager::Instance().Init();
        std::map<std::string, std::string> got(LocalizationManager::languageDict().begin(), LocalizationManager::languageDict().end());
        EXPECT_EQ(got, c.table);
        int skipped = 0;
        for (const auto& t : console.Texts()) skipped += t.find("Invalid comma index : -1") != std::string::npos;
        EXPECT_EQ(skipped, c.skipped);
    }
    EXPECT_EQ(LocalizationManager::Instance().getValueByKey("absent"), "absent");
}

TEST_F(Language, MissingFileLeavesTheTableEmptyAndLabelsShowTheirKeys) {
    WriteBundle("language.txt", "hello,Hello there");
    Bundles();
    LocalizationManager::Instance().parseLocalizeFile();
    engine::GameObject& go = engine::GameObject::Create("Greeting");
    go.SetActive(false);
    auto* label = go.AddComponent<toolkit::UILabel>();
    go.AddComponent<LocalizationText>()->setKey("hello");
    testsupport::ConsoleCapture console;
    // The key was set while the object was inactive, so it is activation that puts the text into
    // the label. The console capture starts just before it to catch the log line.
    go.SetActive(true);
    EXPECT_EQ(label->text(), "Hello there");
    EXPECT_TRUE(console.Contains("[wvdebug] Localization: Greeting text set as ..Hello there"));

    ResetEngine();
    bundles_ = nullptr;
    std::filesystem::remove(Streaming() / "language.txt");
    Bundles();
    LocalizationManager::Instance().parseLocalizeFile();
    // The first parse had put "hello" into the table; none of it may survive a parse that finds no
    // file.
    EXPECT_TRUE(LocalizationManager::languageDict().empty());
    EXPECT_EQ(LocalizationManager::Instance().getValueByKey("hello"), "hello");
}

}  // namespace

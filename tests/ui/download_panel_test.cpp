// The download test panel over a real download manager and real partial files: what its labels
// show at the first frame and after its buttons, and its existence check's log line.
#include <gtest/gtest.h>

#include "content/BundleUtils.h"
#include "content/DownloadManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/toolkit/UIInput.h"
#include "platform/toolkit/UILabel.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "ui/TestDownload.h"

#if VOSSA_DEVELOPER_PANELS

namespace {

using Com::Vossa::Framework::Manager::DownloadManager;
using Com::Vossa::Framework::Utils::BundleUtils;

class DownloadPanelTest : public testsupport::EngineTest {
protected:
    // A row's or the check's fields under the panel.
    void Field(engine::GameObject& panel, const std::string& path, const std::string& value) {
        // Splits the path at its first slash, so "obj1/input" gives the group "obj1" and the field
        // "input". A row's second field finds the group that the first one made, and both end up
        // under one object.
        const auto slash = path.find('/');
        engine::GameObject* group = panel.FindChild(path.substr(0, slash));
        if (!group) group = &engine::GameObject::Create(path.substr(0, slash), &panel);
        engine::GameObject::Create(path.substr(slash + 1), group).AddComponent<toolkit::UIInput>()->set_value(value);
    }
    // Expects the row's group to exist already, so a row's fields have to be created before its
    // label. The "-" is a marker that tells an untouched label from one showing 0.00%.
    toolkit::UILabel& Label(engine::GameObject& panel, int row) {
        engine::GameObject* group = panel.FindChild("obj" + std::to_string(row));
        auto* label = engine::GameObject::Create("lblProgress", group).AddComponent<toolkit::UILabel>();
        label->set_text("-");
        return *label;
    }
};

TEST_F(DownloadPanelTest, TheFirstFrameShowsRowsOneAndTwoAndTheButtonsActOnTheirRows) {
    engine::GameObject::Create("GameManager").AddComponent<DownloadManager>();
    testsupport::Put(BundleUtils::DownloadDataPath() + "a.ogg.temp", std::string(250, 'a'));
    testsupport::Put(BundleUtils::DownloadDataPath() + "b.ogg", std::string(500, 'b'));
    testsupport::Put(BundleUtils::DownloadDataPath() + "c.ogg.temp", std::string(100, 'c'));

    engine::GameObject& panel = engine::GameObject::Create("Panel");
    // The panel stays inactive until its inputs, labels and component are in place, so the
    // component first becomes active with its whole tree built.
    panel.SetActive(false);
    // File name and full size in bytes. Row 1 has 250 of 1000 in its .temp file and row 2 has 500
    // of 2000 under the final name, so both come to 25.00%. Row 3, with 100 of 400, would give the
    // same figure.
    const std::pair<const char*, const char*> rows[] = {{"a.ogg", "1000"}, {"b.ogg", "2000"}, {"c.ogg", "400"}};
    for (int i = 0; i < 3; ++i) {
        Field(panel, "obj" + std::to_string(i + 1) + "/input", rows[i].first);
        Field(panel, "obj" + std::to_string(i + 1) + "/inputSize", rows[i].second);
    }
    Field(panel, "check/input", "b.ogg");
    toolkit::UILabel* labels[] = {&Label(panel, 1), &Label(panel, 2), &Label(panel, 3)};
    auto* test = panel.AddComponent<TestDownload>();
    panel.SetActive(true);
    engine::Engine::Step();

    EXPECT_EQ(labels[0]->text(), "25.00%");
    EXPECT_EQ(labels[1]->text(), "25.00%");
    EXPECT_EQ(labels[2]->text(), "-") << "row 3 shows progress only once its download runs";
    EXPECT_EQ(engine::GameObject::Find("GameManager")->GetComponent<DownloadManager>()->UpdateUri(), VOSSA_TEST_DOWNLOAD_SERVER);

    testsupport::ConsoleCapture console;
    // The expected answer is False although 500 bytes of b.ogg lie on disk under its final name.
    test->OnButtonCheck();
    EXPECT_TRUE(console.Contains("b.ogg exist:False"));
    test->OnButtonDelete1();
    EXPECT_EQ(labels[0]->text(), "0.00%");
    EXPECT_FALSE(std::filesystem::exists(BundleUtils::DownloadDataPath() + "a.ogg.temp"));
}

}  // namespace

#endif  // VOSSA_DEVELOPER_PANELS

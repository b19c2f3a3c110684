/*
 * A developer panel for trying out the download manager by hand. Each row is a child named obj
 * plus its number, holding a path field, a size field and a progress label; the row helpers find
 * these by child path on each use. Row buttons lead through DownRow to DownLoad, which hands the
 * request and its callbacks to the manager, and the results come back as log lines and label text.
 * Without a download manager the requests do nothing.
 */
#include "ui/TestDownload.h"

#if VOSSA_DEVELOPER_PANELS

#include <charconv>
#include <cstdio>

#include "content/DownloadManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIInput.h"
#include "platform/toolkit/UILabel.h"

using Com::Vossa::Framework::Manager::DownloadManager;

namespace {

struct AudioFile {
    const char* path;
    std::int64_t size;
};
// Fixed test set for OnButtonDownAll; each size goes to the manager as the expected size of its
// file.
constexpr AudioFile kDownloadAll[] = {
    {"bedtimestory/1.ogg", 35273260}, {"bedtimestory/1.mp3", 43307395}, {"bedtimestory/2.ogg", 24380828},
    {"bedtimestory/2.mp3", 29307021}, {"bedtimestory/3.ogg", 53873651}, {"bedtimestory/3.mp3", 64693953},
    {"bedtimestory/4.ogg", 53784703}, {"bedtimestory/4.mp3", 64790501},
};

void Log(const std::string& line) { engine::Console::Write(engine::LogType::Log, line); }

// "12.34%".
std::string Percent(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

// The field's whole text as a number; nullopt for anything else.
std::optional<std::int64_t> Integer(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: "12a" parses as 12 without an error but stops before the end. An
    // empty text, a leading space or plus sign, or a number too large for 64 bits fails with an
    // error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void TestDownload::Awake() {
    // Awake comes before Start, which already asks the manager for downloaded sizes.
    if (DownloadManager* downloads = DownloadManager::Locate()) downloads->Init();
}

void TestDownload::Start() {
    DownloadManager* downloads = DownloadManager::Locate();
    if (!downloads) return;
    downloads->SetUpdateUri(VOSSA_TEST_DOWNLOAD_SERVER);
    for (int row = 1; row <= 2; ++row) {
        const std::optional<std::int64_t> size = Integer(FieldText("obj" + std::to_string(row) + "/inputSize"));
        toolkit::UILabel* label = RowLabel(row);
        // A size of zero or less would make the division below meaningless, so such a row keeps
        // the label text it has.
        if (!label || !size || *size <= 0) continue;
        // Worked out in double, as whole-number division would drop the fraction: 500 of 2000
        // shows 25.00%.
        label->set_text(Percent(static_cast<double>(downloads->GetDownloadedSize(RowPath(row))) * 100.0 / static_cast<double>(*size)));
    }
}

std::string TestDownload::FieldText(const std::string& childPath) const {
    // A missing child, a child without an input and an empty field all give the same empty text,
    // which Integer then turns into nullopt.
    engine::GameObject* field = gameObject().FindChild(childPath);
    toolkit::UIInput* input = field ? field->GetComponent<toolkit::UIInput>() : nullptr;
    return input ? input->value() : std::string();
}

std::string TestDownload::RowPath(int row) const { return FieldText("obj" + std::to_string(row) + "/input"); }

toolkit::UILabel* TestDownload::RowLabel(int row) const {
    engine::GameObject* label = gameObject().FindChild("obj" + std::to_string(row) + "/lblProgress");
    return label ? label->GetComponent<toolkit::UILabel>() : nullptr;
}

void TestDownload::ShowProgress(int row, float progress) {
    // The progress is a fraction, so 0.25 shows as 25.00%.
    if (toolkit::UILabel* label = RowLabel(row)) label->set_text(Percent(static_cast<double>(progress) * 100.0));
}

void TestDownload::DownRow(int row) {
    // A size field without a whole number downloads nothing: the size is what tells a finished file.
    const std::optional<std::int64_t> size = Integer(FieldText("obj" + std::to_string(row) + "/inputSize"));
    if (!size) {
        engine::Console::Write(engine::LogType::Warning, "DownLoad: the size of row " + std::to_string(row) + " is no whole number");
        return;
    }
    // The download can outlast the panel, so the callbacks hold an engine reference and test it
    // before each use.
    engine::Ref<TestDownload> self(this);
    // The callback is told only the path; the captured row number says which label to update.
    DownLoad(RowPath(row), *size, [self, row](const std::string&, float progress) {
        if (self) self->ShowProgress(row, progress);
    });
}

void TestDownload::DownLoad(const std::string& path, std::int64_t size, Manager::CallbackProgress progress) {
    Log("DownLoad " + path);
    DownloadManager* downloads = DownloadManager::Locate();
    if (!downloads) return;
    engine::Ref<TestDownload> self(this);
    // The progress callback is passed on as it came, so guarding it against a destroyed panel is
    // up to the caller, as DownRow does. The other three are guarded here.
    downloads->StartDownload(
        path, size, [self](const std::string& p, std::int64_t length) { if (self) self->OnGetLength(p, length); }, std::move(progress),
        [self](const std::string& p, int32_t code, const std::string& message) { if (self) self->OnError(p, code, message); },
        [self](const std::string& p) { if (self) self->OnComplete(p); });
}

void TestDownload::StopDownload(const std::string& path) {
    if (DownloadManager* downloads = DownloadManager::Locate()) downloads->StopDownload(path);
}

void TestDownload::DeleteDownload(const std::string& path, int row) {
    if (DownloadManager* downloads = DownloadManager::Locate()) downloads->DeleteDownload(path);
    // The label goes back to 0.00% even when there was no manager to delete anything.
    if (toolkit::UILabel* label = RowLabel(row)) label->set_text(Percent(0));
}

void TestDownload::OnButtonDownAll() {
    // Requests the whole set in one go. These files belong to no row, so their progress goes to an
    // empty callback; completion still reaches the log.
    for (const AudioFile& file : kDownloadAll) DownLoad(file.path, file.size, [](const std::string&, float) {});
}

void TestDownload::OnButtonCheck() {
    const std::string path = FieldText("check/input");
    DownloadManager* downloads = DownloadManager::Locate();
    // Without a manager the answer is also False, so that word alone doesn't prove the file is
    // absent.
    Log(path + " exist:" + (downloads && downloads->Exist(path) ? "True" : "False"));
}

void TestDownload::OnGetLength(const std::string& path, std::int64_t length) { Log("File:" + path + ", Size:" + std::to_string(length)); }

void TestDownload::OnComplete(const std::string& path) { Log("Download Complete:" + path); }

void TestDownload::Bind(engine::TypeBuilder<TestDownload>& b) {
    using T = TestDownload;
    // There is no Hidden() here, unlike in StartPanel::Bind. The strings are the names the methods
    // are bound under and must be kept in step with whatever calls them by name.
    b.Base<engine::Component>()
        .AsComponent()
        .Method("OnButtonDown1", &T::OnButtonDown1)
        .Method("OnButtonDown2", &T::OnButtonDown2)
        .Method("OnButtonDown3", &T::OnButtonDown3)
        .Method("OnButtonStop1", &T::OnButtonStop1)
        .Method("OnButtonStop2", &T::OnButtonStop2)
        .Method("OnButtonStop3", &T::OnButtonStop3)
        .Method("OnButtonDelete1", &T::OnButtonDelete1)
        .Method("OnButtonDelete2", &T::OnButtonDelete2)
        .Method("OnButtonDelete3", &T::OnButtonDelete3)
        .Method("OnButtonDownAll", &T::OnButtonDownAll)
        .Method("OnButtonCheck", &T::OnButtonCheck)
        .Method("DownLoad", &T::DownLoad)
        .Method("StopDownload", &T::StopDownload)
        .Method("DeleteDownload", &T::DeleteDownload)
        .Method("OnGetLength", &T::OnGetLength)
        .Method("OnComplete", &T::OnComplete)
        .Method("OnError", &T::OnError)
        .Method("OnProgress", &T::OnProgress)
        .Method("OnProgress1", &T::OnProgress1)
        .Method("OnProgress2", &T::OnProgress2)
        .Method("OnProgress3", &T::OnProgress3);
}

#endif  // VOSSA_DEVELOPER_PANELS

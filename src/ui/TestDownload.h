#pragma once
// A developer panel for trying the on-demand downloads by hand: three rows (path field, size field,
// progress label; download, stop and delete buttons), a download-all button for a fixed list of
// audio files and an existence check. Its buttons are bound to its public operations in a developer
// scene. It is no product feature: builds with VOSSA_DEVELOPER_PANELS off leave it out, and its
// server is the build setting VOSSA_TEST_DOWNLOAD_SERVER.
#include <cstdint>
#include <string>

#include "content/WebDownloadHandler.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine
namespace toolkit {
class UILabel;
}  // namespace toolkit

class TestDownload : public engine::Component {
public:
    using Manager = Com::Vossa::Framework::Manager::WebDownloadHandler;

    void Awake() override;
    void Start() override;

    void OnButtonDown1() { DownRow(1); }
    void OnButtonDown2() { DownRow(2); }
    void OnButtonDown3() { DownRow(3); }
    void OnButtonStop1() { StopDownload(RowPath(1)); }
    void OnButtonStop2() { StopDownload(RowPath(2)); }
    void OnButtonStop3() { StopDownload(RowPath(3)); }
    void OnButtonDelete1() { DeleteDownload(RowPath(1), 1); }
    void OnButtonDelete2() { DeleteDownload(RowPath(2), 2); }
    void OnButtonDelete3() { DeleteDownload(RowPath(3), 3); }
    void OnButtonDownAll();
    void OnButtonCheck();

    void DownLoad(const std::string& path, std::int64_t size, Manager::CallbackProgress progress);
    void StopDownload(const std::string& path);
    void DeleteDownload(const std::string& path, int row);
    void OnGetLength(const std::string& path, std::int64_t length);
    void OnComplete(const std::string& path);
    void OnError(const std::string& path, int32_t code, const std::string& message) {}
    void OnProgress(const std::string& path, float progress) {}
    void OnProgress1(const std::string& path, float progress) { ShowProgress(1, progress); }
    void OnProgress2(const std::string& path, float progress) { ShowProgress(2, progress); }
    void OnProgress3(const std::string& path, float progress) { ShowProgress(3, progress); }

    static void Bind(engine::TypeBuilder<TestDownload>& b);

private:
    std::string RowPath(int row) const;
    std::string FieldText(const std::string& childPath) const;
    toolkit::UILabel* RowLabel(int row) const;
    void DownRow(int row);
    void ShowProgress(int row, float progress);
};

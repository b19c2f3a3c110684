#include "core/UnzipUtil.h"

#include <fstream>
#include <utility>

#include "core/Debugger.h"

namespace Com::Vossa::Framework::Utils {

void UnzipUtil::UnzipHandler::OnPostUnzip(const ZipUtils::ZipEntry& entry) {
    const std::int64_t cur = curSize.fetch_add(entry.compressedSize, std::memory_order_relaxed) + entry.compressedSize;
    progress.store(static_cast<float>(cur) / static_cast<float>(totalSize.load(std::memory_order_relaxed)),
                   std::memory_order_relaxed);
    isUnziping.store(true, std::memory_order_relaxed);
}

void UnzipUtil::UnzipHandler::OnFinished(bool result) {
    isResultOK.store(result, std::memory_order_relaxed);
    isUnziping.store(false, std::memory_order_relaxed);
    // Last: the main thread reads the result once it sees this.
    isOnFinished.store(true, std::memory_order_release);
    Debugger::Log("zipupdate download unzip OnFinished!", true);
}

UnzipUtil::UnzipUtil(const std::string& sourcePath, const std::string& destinationPath) {
    auto file = std::make_unique<std::ifstream>(sourcePath, std::ios::binary);
    mUnzipThread = ZipUtils::UnzipFileInThread(std::move(file), destinationPath, "", &handler_);
}

UnzipUtil::UnzipUtil(std::vector<std::uint8_t> bytes, const std::string& destinationPath) {
    mUnzipThread = ZipUtils::UnzipFileInThread(std::move(bytes), destinationPath, "", &handler_);
}

bool UnzipUtil::keepWaiting() {
    if (!handler_.isOnFinished.load(std::memory_order_acquire)) return true;
    isFinished_ = true;
    isSuccessful_ = handler_.isResultOK.load(std::memory_order_relaxed);
    return false;
}

void UnzipUtil::Dispose() {
    if (mUnzipThread) mUnzipThread->Stop();
}

}  // namespace Com::Vossa::Framework::Utils

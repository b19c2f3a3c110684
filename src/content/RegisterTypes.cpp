/*
 * Enters the content managers, the web download handler and the bundle helpers into the engine's
 * type registry, each under its full dotted name.
 */
#include "content/RegisterTypes.h"

#include <mutex>

#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/DownloadManager.h"
#include "content/DownloadZipManager.h"
#include "content/ResManager.h"
#include "content/UpdateResourceManager.h"
#include "content/UpdateManager.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Content {

void RegisterTypes() {
    static std::once_flag once;
    // A second thread calling meanwhile waits until the first has finished, so the types are there
    // when either returns. If a registration throws, the flag stays unset and the next call starts
    // again from the first line.
    std::call_once(once, [] {
        using engine::Register;
        Register<Utils::BundleUtils>("Com.Vossa.Framework.Utils.BundleUtils");
        Register<Manager::BundleManager>("Com.Vossa.Framework.Manager.BundleManager");
        Register<Manager::ResManager>("Com.Vossa.Framework.Manager.ResManager");
        Register<Manager::UpdateManager>("Com.Vossa.Framework.Manager.UpdateManager");
        Register<Manager::WebDownloadHandler>("Com.Vossa.Framework.Manager.WebDownloadHandler");
        Register<Manager::DownloadManager>("Com.Vossa.Framework.Manager.DownloadManager");
        Register<Manager::DownloadZipManager>("Com.Vossa.Framework.Manager.DownloadZipManager");
        Register<Manager::cdnUrlResourceManager>("Com.Vossa.Framework.Manager.cdnUrlResourceManager");
    });
}

}  // namespace Com::Vossa::Framework::Content

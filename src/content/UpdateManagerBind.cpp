// What the scripts see of the hot update.
#include "content/UpdateManager.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Manager {

// Builds the table through which scripts reach the singleton. Each string is the name a script
// uses, so renaming one breaks scripts even though the C++ still builds. UpdateUri reads back with
// a closing slash even when it was set without one, and IsUpdating has no setter here.
// ForgetUpdatedFile, SourceEntry, PendingCount and Reset are among the public members left out,
// which makes them callable from C++ only.
void UpdateManager::Bind(engine::TypeBuilder<UpdateManager>& b) {
    using M = UpdateManager;
    // Hands out the address of the one instance, so whatever a script sets is seen by the C++
    // callers too.
    b.StaticMethod("Instance", [] { return &M::Instance(); })
        .Property("UpdateUri", [](M& m) { return m.UpdateUri(); }, [](M& m, const std::string& uri) { m.SetUpdateUri(uri); })
        .ReadOnly("IsUpdating", &M::IsUpdating)
        .Property("DynCacheMaxCount", &M::DynCacheMaxCount, &M::SetDynCacheMaxCount)
        .Property("DynCacheMaxTime", &M::DynCacheMaxTime, &M::SetDynCacheMaxTime)
        .Method("Init", &M::Init)
        .Method("Exist", &M::Exist)
        .Method("CheckUpdate", &M::CheckUpdate)
        .StaticMethod("ConvertToMBSize", &M::ConvertToMBSize)
        .Method("ClearUpdateTemp", &M::ClearUpdateTemp)
        .Method("ClearUpdatedList", &M::ClearUpdatedList)
        .Method("BeginHotUpdate", &M::BeginHotUpdate)
        .Method("TestDownload", &M::TestDownload)
        .Method("Update", &M::Update)
        .Method("ExistsInPackage", &M::ExistsInPackage)
        .Method("RecordUpdatedFile", &M::RecordUpdatedFile)
        .Method("CheckFileIsLastest", &M::CheckFileIsLastest)
        .Method("ClearDynUpdateRes", &M::ClearDynUpdateRes)
        .Enum<FileListFlag>("FileListFlag", {{"Default", FileListFlag::Default},
                                             {"DynamicDownload", FileListFlag::DynamicDownload},
                                             {"InPackage", FileListFlag::InPackage}})
        .Enum<ResType>("ResType", {{"Origin_Or_Mvp", ResType::Origin_Or_Mvp},
                                   {"DynRes", ResType::DynRes},
                                   {"Null_Or_ManualDownloadedRes", ResType::Null_Or_ManualDownloadedRes}});
}

// The dotted string stands in for the C++ namespace path, and the two have to be kept in step by
// hand.
VOSSA_REGISTER_TYPE(UpdateManager, "Com.Vossa.Framework.Manager.UpdateManager");

}  // namespace Com::Vossa::Framework::Manager

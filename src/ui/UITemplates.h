#pragma once
// Where UI templates come from: the bundle manager, or in the editor's local debug mode the app's
// Resources folder (no bundle, no reference). Both answer through the callback, null on failure.
#include <string>

#include "core/Callbacks.h"

namespace Com::Vossa::Framework::UI {

// path: the template path as the scripts give it; resPath: its bundle path (BundleUtils::ResPath).
void LoadTemplateAsync(const std::string& path, const std::string& resPath, CallbackAsset cb);
// Whether that bundle is still loading.
bool IsTemplateLoading(const std::string& resPath);
void UnloadTemplate(const std::string& resPath);
// Editor mode: templates are read from the Resources folder.
bool TemplatesFromResources();

}  // namespace Com::Vossa::Framework::UI

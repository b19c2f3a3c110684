/*
 * Routes the calls that lower rooms make through their port interfaces to the managers of the
 * running game. The adapter classes keep no game state of their own: where a port has a default,
 * they hold a reference to it and choose between manager and default anew on each call.
 * InstallPorts builds one static object per port and hands over its address. It also gives the
 * toolkit its shader and asset loaders and installs the account UI.
 */
#include "app/Ports.h"

#include "account/AccountUI.h"
#include "app/GameManager.h"
#include "app/ioo.h"
#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/ResManager.h"
#include "content/ZipPackUi.h"
#include "core/ContentAccess.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/Presentation.h"
#include "platform/engine/Assets.h"
#include "platform/toolkit/UIDrawCall.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UITexture.h"
#include "ui/MsgBox.h"
#include "ui/UIManager.h"
#include "ui/ZipSceneCtrl.h"

namespace Com::Vossa::Framework::App {

namespace {

using Manager::GameManager;
using Manager::UIManager;
using Utils::ioo;

// Answers for the game manager when one is up, else as the port's default does.
class GameManagerSide final : public IGameHost {
public:
    // Only a reference is kept, so the fallback must outlive this object.
    explicit GameManagerSide(IGameHost& fallback) : fallback_(fallback) {}

    bool Exists() const override { return ioo::gameManager() != nullptr; }
    bool AppWillQuit() const override { return Ask(&GameManager::AppWillQuit, &IGameHost::AppWillQuit); }
    bool IsLocalDebug() const override { return Ask(&GameManager::IsLocalDebug, &IGameHost::IsLocalDebug); }
    bool IsLuaLocalDebug() const override { return Ask(&GameManager::IsLuaLocalDebug, &IGameHost::IsLuaLocalDebug); }
    bool IsHotUpdate() const override { return Ask(&GameManager::IsHotUpdate, &IGameHost::IsHotUpdate); }
    bool IsZipUpdate() const override { return Ask(&GameManager::IsZipUpdate, &IGameHost::IsZipUpdate); }
    // useConcurrentHotUpdate is a field, not a method, so Ask cannot take it and the lookup is
    // written out. The same holds for iPadBg and isSDKDist below.
    bool UseConcurrentHotUpdate() const override {
        GameManager* gm = ioo::gameManager();
        return gm ? gm->useConcurrentHotUpdate : fallback_.UseConcurrentHotUpdate();
    }
    bool IPadBg() const override {
        GameManager* gm = ioo::gameManager();
        return gm ? gm->iPadBg : fallback_.IPadBg();
    }
    bool IsSDKDist() const override {
        GameManager* gm = ioo::gameManager();
        return gm ? gm->isSDKDist : fallback_.IsSDKDist();
    }
    std::string LanguageTag() const override {
        GameManager* gm = ioo::gameManager();
        return gm ? gm->LanguageTag() : fallback_.LanguageTag();
    }
    // This setter and the two after it have no fallback: without a game manager the value is
    // dropped, and a manager created later does not receive it.
    void SetForceLog(bool on) override {
        if (GameManager* gm = ioo::gameManager()) gm->forceLog = on;
    }
    void SetLogoShowEnd(bool shown) override {
        if (GameManager* gm = ioo::gameManager()) gm->LogoShowEnd = shown;
    }
    void SetPressedQuit(bool pressed) override {
        if (GameManager* gm = ioo::gameManager()) gm->PressedQuit = pressed;
    }
    // Null without a game manager, and also once the manager reports that the app will quit,
    // because luaMgr tests both.
    Manager::ScriptHost* Scripts() override { return ioo::luaMgr(); }
    engine::Component* RoutineHost() override { return ioo::gameManager(); }
    void DelayCall(std::function<void()> func, float delay) override {
        if (GameManager* gm = ioo::gameManager()) {
            // func is moved in one branch or the other, so the side that takes the call gets it
            // whole.
            gm->DelayCall(std::move(func), delay);
        } else {
            fallback_.DelayCall(std::move(func), delay);
        }
    }
    void Reload() override {
        if (GameManager* gm = ioo::gameManager()) {
            gm->Reload();
        } else {
            fallback_.Reload();
        }
    }

private:
    // Takes the same question as two member pointers, one per class, and calls just one of them.
    // For AppWillQuit with a manager up it runs gm->AppWillQuit(); with none it runs the
    // fallback's own override, since a call through a pointer to a virtual member is still
    // virtual.
    bool Ask(bool (GameManager::*mine)() const, bool (IGameHost::*theirs)() const) const {
        GameManager* gm = ioo::gameManager();
        return gm ? (gm->*mine)() : (fallback_.*theirs)();
    }
    IGameHost& fallback_;
};

// The UI manager's veil, input lock, toasts and root scale.
class UIManagerSide final : public IPresentation {
public:
    explicit UIManagerSide(IPresentation& fallback) : fallback_(fallback) {}

    void ShowLoading(float delay) override {
        if (UIManager* ui = ioo::uiManager()) ui->ShowLoading(delay);
        else fallback_.ShowLoading(delay);
    }
    void HideLoading() override {
        if (UIManager* ui = ioo::uiManager()) ui->HideLoading();
        else fallback_.HideLoading();
    }
    void DisableControl() override {
        if (UIManager* ui = ioo::uiManager()) ui->DisableControl();
        else fallback_.DisableControl();
    }
    void EnableControl() override {
        if (UIManager* ui = ioo::uiManager()) ui->EnableControl();
        else fallback_.EnableControl();
    }
    void PopMsg(const std::string& text, int32_t type) override {
        // The port's PopMsg has no third argument, so the manager gets null for it.
        if (UIManager* ui = ioo::uiManager()) ui->PopMsg(text, type, nullptr);
        else fallback_.PopMsg(text, type);
    }
    // Either the manager or its root can be missing, and both cases end in the fallback's scale.
    float Scaling() const override {
        UIManager* ui = ioo::uiManager();
        toolkit::UIRoot* root = ui ? ui->UIRoot() : nullptr;
        return root ? root->pixelSizeAdjustment() : fallback_.Scaling();
    }

private:
    IPresentation& fallback_;
};

// Scripts and content paths from the content room.
class ContentSide final : public IContentAccess {
public:
    // This call and the two path calls go to static functions and need no lookup here. Only
    // LoadTexture needs a live manager, and it gives null when there is none.
    std::optional<std::vector<uint8_t>> LoadLuaBytes(const std::string& fileName) override {
        return Manager::ResManager::LoadLuaBytes(fileName);
    }
    std::string RealPath(const std::string& path) override { return Utils::BundleUtils::RealPath(path); }
    std::string StreamingDataPath() override { return Utils::BundleUtils::StreamingDataPath(); }
    engine::Texture2D* LoadTexture(const std::string& name) override {
        Manager::ResManager* res = ManagerLookup::Find<Manager::ResManager>();
        return res ? res->LoadTexture(name) : nullptr;
    }
};

// The pack flows' boxes and download screen. Their boxes have only OK: closing one any other way
// (the back key) counts as OK, so the flow never waits on a box that is gone.
class ZipUiSide final : public IZipPackUi {
public:
    explicit ZipUiSide(IZipPackUi& fallback) : fallback_(fallback) {}

    bool ShowOkBox(const std::string& content, std::function<void()> onConfirm) override {
        UIManager* ui = ioo::uiManager();
        if (!ui) return fallback_.ShowOkBox(content, std::move(onConfirm));
        // content and onConfirm are captured by copy, so the callback stays valid even if it runs
        // after ShowOkBox has returned.
        ui->CreateMsgBox("Prefabs/CommonPrefabs/MsgBox_Ok.prefab", 1000, [content, onConfirm](engine::GameObject* go) {
            MsgBox* box = go ? go->GetComponent<MsgBox>() : nullptr;
            if (!box) {
                Debugger::LogWarning("the pack's message box could not be made: " + content);
                return;
            }
            box->SetTitle("");
            // The number passed in is ignored, so every close that reaches this callback confirms.
            // An empty onConfirm is allowed and does nothing.
            box->Init(content, [onConfirm](int32_t) {
                if (onConfirm) onConfirm();
            });
        });
        // True means that the UI manager was asked for the box, not that the box exists already.
        return true;
    }
    void DestroyAllMsgBox() override {
        if (UIManager* ui = ioo::uiManager()) ui->DestroyAllMsgBox();
    }
    engine::Component* CreateUpdateZipPanel() override {
        GameManager* gm = ioo::gameManager();
        return gm ? gm->CreateUpdateZipPanel() : fallback_.CreateUpdateZipPanel();
    }

private:
    IZipPackUi& fallback_;
};

}  // namespace

// The adapters are function statics, so the addresses given to Install stay valid after the
// return, and a second call hands over the same objects.
void InstallPorts() {
    static GameManagerSide game(GameHost::Default());
    static UIManagerSide screen(Presentation::Default());
    static ContentSide content;
    GameHost::Install(&game);
    Presentation::Install(&screen);
    ContentAccess::Install(&content);
    // The toolkit finds shaders and bundle assets through the content room's managers.
    toolkit::UIDrawCall::SetShaderLoader([](const std::string& name) -> engine::Shader* {
        Manager::ResManager* res = ManagerLookup::Find<Manager::ResManager>();
        // Without a resource manager the engine's own search by name answers instead.
        return res ? res->LoadShader(name) : engine::Shader::Find(name);
    });
    // A load and an unload function, both keyed by path. Without a bundle manager the load gives
    // null and the unload does nothing.
    toolkit::UITexture::SetBundleAssets({
        [](const std::string& path) -> engine::Object* {
            Manager::BundleManager* bundles = ManagerLookup::Find<Manager::BundleManager>();
            return bundles ? bundles->GetAsset(path) : nullptr;
        },
        [](const std::string& path) {
            if (Manager::BundleManager* bundles = ManagerLookup::Find<Manager::BundleManager>()) bundles->UnloadAssetBundle(path);
        },
    });
    ::Vossa::EngineSDK::InstallAccountUI();
    static ZipUiSide zip(ZipPackUi::Default());
    ZipPackUi::Install(&zip);
}

}  // namespace Com::Vossa::Framework::App

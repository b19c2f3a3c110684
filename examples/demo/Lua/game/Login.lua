-- The demo's sign-in: a guest account of the loopback account service through the SDK manager's
-- in-house adapter. scripts/demo.sh starts the service and hands its base URL to the player in
-- VOSSA_DEMO_ACCOUNT_URL (its certificate authority in VOSSA_DEMO_ACCOUNT_CA, which the device's
-- host.json trusts); without it the demo stays signed out.
DemoLogin = {}

local url = os.getenv("VOSSA_DEMO_ACCOUNT_URL")

function DemoLogin.Start()
    if not url or url == "" then
        print("demo: no account service, staying signed out")
        return
    end
    local config = Vossa.EngineSDK.Core.SDKConfig
    config.remoteWebServer = url
    config.remoteServer = url .. "v1/"
    local sdk = Com.Vossa.Framework.Utils.ioo.sdkManager
    sdk.onLogin = function(ret)
        if DemoAccountPage and DemoAccountPage.OnLogin(sdk, ret) then return end
        print("demo: signed in as a guest, account id " .. ret.openId)
        if DemoProviders then DemoProviders.AfterGuestLogin() end
    end
    print("demo: signing in as a guest")
    sdk:chooseSDK(LoginPlatformType.VossaTourist, true)
end

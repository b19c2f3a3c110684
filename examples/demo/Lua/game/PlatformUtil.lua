-- The demo's platform utilities: the safe-area handler, the push settings, one local notification,
-- and the announcements and common configuration of the loopback account service (whose base the
-- sign-in sets; without it those two requests are skipped).
DemoPlatformUtil = {}

local Manager = Com.Vossa.Framework.Manager

function DemoPlatformUtil.OnAnnounce(text)
    print("demo: announcements " .. text)
end

function DemoPlatformUtil.OnCommonConfig(text)
    print("demo: common configuration " .. text)
end

function DemoPlatformUtil.Start()
    local utils = Com.Vossa.Framework.Utils.ioo.platformUtilManager
    if utils then
        utils.onSafeAreaChanged = function(json) print("demo: safe area " .. json) end
        utils:OnSafeAreaChangedBack(Com.Vossa.Framework.Utils.Platform.GetSafeArea())
    end
    Manager.Global_Data.setPushState(1, 1)
    print("demo: day push state " .. Manager.Global_Data.getPushState(1) .. ", night " .. Manager.Global_Data.getPushState(2))
    local id = LocalNotification.SendNotification({minutes = 10}, "Demo", "Come back soon",
        {r = 1, g = 0.5, b = 0}, true, true, true, nil)
    print("demo: notification scheduled, id " .. tostring(id >= 0))
    if os.getenv("VOSSA_DEMO_ACCOUNT_URL") then
        local sdk = Com.Vossa.Framework.Utils.ioo.sdkManager
        sdk:RequestAnnounce(1, "DemoPlatformUtil.OnAnnounce")
        sdk:RequestCommonConfig("DemoPlatformUtil.OnCommonConfig")
    end
end

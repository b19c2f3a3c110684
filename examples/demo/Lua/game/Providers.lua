-- The demo's outside provider: once the guest has signed in, it binds the guest to a LINE account.
-- The LINE SDK is the stand-in (its default answer, or what host.json's "sdks" scripts); the bind
-- goes to the loopback account service, which checks the form.
DemoProviders = {}

GuestBindPanel = GuestBindPanel or {}
if not GuestBindPanel.bindGuestLoginInformation then
    function GuestBindPanel.bindGuestLoginInformation(platform, openId, token, message)
        if platform == LoginPlatformType.Line then
            print("demo: guest bound to LINE account " .. tostring(openId))
        else
            print("demo: the guest bind did not happen: " .. tostring(message))
        end
    end
end

function DemoProviders.AfterGuestLogin()
    print("demo: binding the guest to LINE")
    Com.Vossa.Framework.Utils.ioo.sdkManager:guestBindAccount(8, "")  -- the LINE entrance
end

-- The account UI's pages in the demo. Once a login has come through, the chooser shows again so
-- that taps can reach it: register an e-mail account on its page, then log in on the login page,
-- which the key chain fills. For example (at 30 frames a second, after the guest's sign-in):
--   scripts/demo.sh --seconds 6 \
--     --tap SDKMain/main/btnRegister@60 \
--     --type SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/inputEmail=demo@example.com@62 \
--     --type SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/inputPassword=demo-pass-1@64 \
--     --type SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/inputPasswordConfim=demo-pass-1@66 \
--     --type "SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/realNamePanel/inputRealname=Demo Player@68" \
--     --type SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/realNamePanel/inputIDCardNumber=11010519491231002X@70 \
--     --tap SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/toggleAgreement@72 \
--     --tap SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/btnSubmit@74 \
--     --tap SDKMain/main/btnVossaLogin@110 \
--     --tap SDKMain/MountPoint/SDKLoginPage(Clone)/btnLogin@115
DemoAccountPage = {}

-- True when the login came through the account pages (it is then reported here).
function DemoAccountPage.OnLogin(sdk, ret)
    local paged = sdk.CurrentLoginSDKType == LoginPlatformType.Vossa
    if paged then
        print("demo: signed in through the account page, account id " .. ret.openId)
    end
    sdk:setSDKChooseVisible(true)
    return paged
end

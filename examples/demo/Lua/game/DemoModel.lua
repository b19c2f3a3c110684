-- The demo's character model on a layer of its own: it breathes and blinks, and a tap on its body
-- (`--tap HaruTouch@FRAME`) plays a motion and an expression whose events come back in order.
DemoModel = {}
DemoModelLayer = {}

function DemoModel.Open()
    Live2dStatic.Init()
    Live2dStatic.setJsonPath("Haru", "common/live2d/haru/haru.model.json.bytes")
    Com.Vossa.Framework.Utils.ioo.uiManager:CreateLayer("Prefabs/Layers/DemoModelLayer.prefab", false, function(go)
        print("demo: model layer opened", go.name)
    end)
end

function DemoModelLayer.OnInit()
    local proxy = DemoModelLayer.transform:Find("Haru/model"):GetComponent("LAppModelProxy")
    proxy:AutoBreath(true)
    proxy:AutoBlinkEyes(true)
    proxy:SetAnimationStartCallback(function(group, index) print("demo: model motion started", group, index) end)
    proxy:SetAnimationEndCallback(function(group) print("demo: model motion ended", group) end)
    proxy:SetExpressionStartCallback(function(name) print("demo: model expression started", name) end)
    proxy:SetClickCallback("body", function()
        print("demo: model tapped on its body")
        local started = proxy:PlayAnimation("tap_body", 0, 2,
            function() print("demo: model tap motion done") end,
            function() print("demo: model tap motion begins") end)
        if not started then print("demo: model is busy, the tap waits") end
        proxy:PlayExpression("smile")
    end)
end

function DemoModelLayer.Start() end
function DemoModelLayer.OnEscapeKeyDown() end
function DemoModelLayer.Destroy() end

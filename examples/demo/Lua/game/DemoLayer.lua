-- The demo's one screen: a layer with a button that opens a message box.
DemoLayer = {}

local function ui() return Com.Vossa.Framework.Utils.ioo.uiManager end

function DemoLayer.Open()
    ui():CreateLayer("Prefabs/Layers/DemoLayer.prefab", false, function(go)
        print("demo: layer opened", go.name)
    end)
end

function DemoLayer.OnInit()
    print("demo: DemoLayer.OnInit")
    local button = DemoLayer.transform:Find("BtnHello"):GetComponent("UIButton")
    button.onClick = DemoLayer.OnHello
    if DemoWidgets then DemoWidgets.Show(DemoLayer.transform) end
end

function DemoLayer.Start()
    print("demo: DemoLayer.Start")
end

function DemoLayer.OnHello()
    print("demo: BtnHello clicked")
    ui():CreateMsgBox("Prefabs/CommonPrefabs/MsgBox_Ok.prefab", Com.Vossa.Framework.Manager.UIManager.LayerDepth.Top, function(go)
        if go == nil then return end
        local box = go:GetComponent("Com.Vossa.Framework.MsgBox")
        box:SetTitle("Demo")
        box:Init("Hello from the demo layer", function(ret) print("demo: message box closed with", ret) end)
        print("demo: message box open:", go.name)
        box:OnOk()
    end)
end

function DemoLayer.OnEscapeKeyDown() end
function DemoLayer.Destroy() print("demo: DemoLayer.Destroy") end

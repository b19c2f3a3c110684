-- The app's one screen. The table is named like the template's file, HelloLayer.prefab.
HelloLayer = {}

function HelloLayer.Open()
    -- false: a full-screen layer, which hides the layers beneath it (true: a pop-up over them).
    Com.Vossa.Framework.Utils.ioo.uiManager:CreateLayer("Prefabs/Layers/HelloLayer.prefab", false, function(go)
        print("hello: layer opened: " .. go.name)
    end)
end

function HelloLayer.OnInit()
    local label = HelloLayer.transform:Find("lblHello"):GetComponent("UILabel")
    print("hello: the label says " .. label.text)
end

function HelloLayer.Start() end
function HelloLayer.OnShow() end
function HelloLayer.OnHide() end
function HelloLayer.OnRefresh() end
function HelloLayer.OnEscapeKeyDown() end
function HelloLayer.Destroy() end

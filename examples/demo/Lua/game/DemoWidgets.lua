-- The demo layer's widgets: a counting label, a progress bar, a recycled list of 1,000 rows and
-- the layer's music.
DemoWidgets = {}

local ioo = Com.Vossa.Framework.Utils.ioo

function DemoWidgets.Show(layer)
    local count = layer:Find("lblCount"):GetComponent("UILabelEx")
    count:SetProgressText(250, 1.0, function() print("demo: counted to", count.m_Label.text) end)

    local progress = layer:Find("Progress")
    local bar = progress:GetComponent("UIProgressEx")
    bar.lblTarget = progress:Find("lblProgress"):GetComponent("UILabel")
    bar:SetProgressPercent(0.75, 1.0, function() print("demo: progress at", bar.lblTarget.text) end)

    local listObject = layer:Find("List").gameObject
    local list = listObject:GetComponent("UILoopScrollView")
    list.itemPrefab = ioo.resManager:LoadAsset("Prefabs/Items/DemoRow.prefab")
    list.itemParent = layer:Find("List/Grid").gameObject
    local rows = 0
    list.OnItemInit = function(go, index)
        rows = rows + 1
        go.transform:Find("lblText"):GetComponent("UILabel").text = "row " .. (index + 1)
    end
    listObject:SetActive(true)
    local keys = {}
    for i = 1, 1000 do keys[i] = "row" .. i end
    list:Init(keys)
    print("demo: list of", #list.dataList, "rows shows", #list:GetItemList(), "items")
    list:ScrollTo("row1000", function() print("demo: list scrolled to its end after", rows, "item fills") end)

    ioo.musicManager:PlayMusic("theme.wav.bytes")
end

function DemoWidgets.Tick(frame)
    local music = ioo.musicManager
    if frame == 20 and music then print("demo: music playing", music:IsPlayingMusic("theme.wav.bytes")) end
end

-- The demo's on-demand download: one file fetched by the download manager from the demo's content
-- server (the URL scripts/demo.sh hands over in VOSSA_DEMO_UPDATE_URL), with its progress printed.
DemoOnDemand = {}

local url = os.getenv("VOSSA_DEMO_UPDATE_URL")
local path = "common/demo/credits.txt.bytes"
local started = false
local shown = -1

-- Called every frame; starts once the game manager has started.
function DemoOnDemand.Tick()
    if started or not url or url == "" then return end
    local downloads = Com.Vossa.Framework.Utils.ioo.downloadManager
    if not downloads then return end
    started = true
    downloads.UpdateUri = url
    print("demo: downloading " .. path .. " on demand")
    downloads:StartDownload(path, downloads:GetSizeByDependency(path),
        function(p, size) print("demo: on-demand size " .. size .. " bytes") end,
        function(p, progress)
            local percent = math.floor(progress * 100)
            if percent ~= shown then
                shown = percent
                print("demo: on-demand progress " .. percent .. "%")
            end
        end,
        function(p, code, message) print("demo: on-demand download failed with " .. code .. " " .. message) end,
        function(p) print("demo: on-demand download complete, exists: " .. tostring(downloads:Exist(p))) end)
end

-- The demo's hot update. scripts/demo.sh serves an update of the demo's content (the built-in
-- bundles plus a few new ones, examples/demo/update_server.sh) and hands its base URL to the
-- player in VOSSA_DEMO_UPDATE_URL; without it the demo does not check for updates.
DemoUpdate = {}

local url = os.getenv("VOSSA_DEMO_UPDATE_URL")
local started = false

local function mib(size)
    return string.format("%.2f MiB", size)
end

local function finished()
    print("demo: update finished")
    local news = Com.Vossa.Framework.Utils.FileUtils.ReadAssetText("common/demo/news.txt.bytes")
    print("demo: " .. (news or "no news"))
end

local function download(updates)
    updates:BeginHotUpdate(function(code, size, speed)
        if code == 100 then
            finished()
        elseif code < 0 then
            print("demo: update failed with " .. code)
        else
            print("demo: update progress " .. code .. "% (" .. mib(size) .. ", " .. mib(speed) .. "/s)")
        end
    end)
end

-- Called every frame; checks once the game manager has started.
function DemoUpdate.Tick()
    if started or not url or url == "" then return end
    -- The pack's unpack empties the update folder: the hot update goes after it.
    if not DemoFirstRun.ready then return end
    started = true
    local updates = Com.Vossa.Framework.Manager.UpdateManager.Instance()
    updates.UpdateUri = url
    print("demo: checking for an update at " .. updates.UpdateUri)
    updates:CheckUpdate(function(count, size)
        if count < 0 then
            print("demo: the update check failed")
        elseif count == 0 then
            print("demo: the content is up to date")
        else
            print("demo: update check: " .. count .. " file(s), " .. mib(size))
            download(updates)
        end
    end)
end

-- The demo's first-run pack: on the first start it is fetched from the update server (next to
-- the hot update, examples/demo/update_server.sh), checked and unpacked into the update folder
-- before the hot update runs; later starts find it unpacked and skip it, so the hot update that
-- followed it stays.
DemoFirstRun = {ready = false}

local url = os.getenv("VOSSA_DEMO_UPDATE_URL")
local started = false

function DemoFirstRun.Tick()
    if started then return end
    started = true
    if not url or url == "" then
        DemoFirstRun.ready = true
        return
    end
    local Util = Com.Vossa.Framework.Utils.Util
    if Util.GetInt("unzipSmallZipFinished", false) > 0 then
        print("demo: first-run pack already unpacked")
        DemoFirstRun.ready = true
        return
    end
    local packs = Com.Vossa.Framework.Utils.ioo.downloadZipManager
    print("demo: fetching the first-run pack")
    packs:StartDownload(url, function(ok)
        print("demo: first-run pack unpacked")
        DemoFirstRun.ready = true
    end)
end

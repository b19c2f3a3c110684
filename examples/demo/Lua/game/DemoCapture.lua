-- The demo's video and capture: a full-screen video handed to the movie player, a screenshot of
-- the whole screen, and the UI's area captured into a texture that is then shared.
DemoCapture = {}

local done = false

-- Called every frame; runs once, when the game manager's video manager is there.
function DemoCapture.Tick(frame)
    if done or frame < 20 then return end
    local video = Com.Vossa.Framework.Utils.ioo.videoManager
    if not video then return end
    done = true
    video:PlayFullScreenVideo("intro.mp4")
    local capture = Com.Vossa.Framework.Utils.CaptureScreenshot
    capture.CaptureScreen(function(path) print("demo: screenshot written to " .. path) end)
    capture.CutScreenForTexture2D(function(tex)
        print("demo: captured the UI area, " .. tex.width .. "x" .. tex.height)
        Com.Vossa.Framework.Utils.Platform.ShareForTexture2D(1, "demo", tex, "https://example.test/demo")
    end)
end

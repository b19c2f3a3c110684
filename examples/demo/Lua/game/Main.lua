Main = {}

require "game.Net"
require "game.FirstRun"
require "game.DownloadScreen"
require "game.Update"
require "game.Payload"
require "game.OnDemand"
require "game.Timers"
require "game.DemoCapture"

function Main.Tick(frame)
    if frame % Config.tickEvery == 0 then
        print("demo: frame", frame)
    end
    Net.Tick()
    DemoFirstRun.Tick()
    DemoUpdate.Tick()
    Payload.Run()
    if DemoWidgets then DemoWidgets.Tick(frame) end
    DemoOnDemand.Tick()
    DemoTimers.Tick()
    DemoCapture.Tick(frame)
end

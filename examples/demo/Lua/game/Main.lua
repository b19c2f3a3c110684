Main = {}

require "game.Net"
require "game.Update"
require "game.OnDemand"

function Main.Tick(frame)
    if frame % Config.tickEvery == 0 then
        print("demo: frame", frame)
    end
    Net.Tick()
    DemoUpdate.Tick()
    DemoOnDemand.Tick()
end

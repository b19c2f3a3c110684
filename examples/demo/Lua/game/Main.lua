Main = {}

require "game.Net"
require "game.Update"

function Main.Tick(frame)
    if frame % Config.tickEvery == 0 then
        print("demo: frame", frame)
    end
    Net.Tick()
    DemoUpdate.Tick()
    if DemoWidgets then DemoWidgets.Tick(frame) end
end

Main = {}

function Main.Tick(frame)
    if frame % Config.tickEvery == 0 then
        print("demo: frame", frame)
    end
end

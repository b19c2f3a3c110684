-- The demo's interval timer: start-up adds no timer manager, so the demo's scene carries one on
-- "GameManager", and the scripts find it through ioo.
DemoTimers = {}

local shown = false

-- Called every frame; prints once.
function DemoTimers.Tick()
    if shown then return end
    local timers = Com.Vossa.Framework.Utils.ioo.timerManager
    if not timers then return end
    shown = true
    print("demo: timer manager ticks every " .. timers.Interval .. " s")
end

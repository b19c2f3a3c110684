-- Second boot script: the entry table the framework calls, the scripts to load, the frame function.
GameManager = {}

function GameManager.Start() print("hello: start") end

function GameManager.OnInitOK()
    print("hello: scripts are running")
    HelloLayer.Open()
end

function GameManager.OnReload() end
function GameManager.OnApplicationPause(paused) end
function GameManager.OnApplicationQuit() print("hello: quit") end
function GameManager.OnDestroy() end

-- Loaded after GameManager.Start, in this order.
function g_StaticLuaScript()
    return { "game/HelloLayer" }
end

function Update(dt, unscaledDt) end
function LateUpdate() end
function FixedUpdate() end
function OnLevelWasLoaded() end

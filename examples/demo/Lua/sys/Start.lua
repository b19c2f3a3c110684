-- Second boot script: the game's entry table and the frame function.
GameManager = GameManager or {}

local frames = 0

function GameManager.Start()
    print("demo: GameManager.Start")
end

function GameManager.OnInitOK()
    print("demo: scripts are running, config", Config and Config.name or "missing")
    if DemoLayer then DemoLayer.Open() end
    if DemoLogin then DemoLogin.Start() end
    if DemoPlatformUtil then DemoPlatformUtil.Start() end
    if DemoModel then DemoModel.Open() end
end

function GameManager.OnReload()
    print("demo: reloaded")
end

function GameManager.OnApplicationPause(paused)
    print("demo: pause", paused)
end

function GameManager.OnApplicationQuit()
    print("demo: quit after " .. frames .. " frames")
end

function GameManager.OnDestroy()
end

function g_StaticLuaScript()
    return { "game/Config", "game/Main", "game/DemoLayer", "game/Login", "game/DemoWidgets", "game/PlatformUtil", "game/DemoModel", "game/Providers", "game/AccountPage" }
end

function Update(dt, unscaledDt)
    frames = frames + 1
    if Main and Main.Tick then Main.Tick(frames) end
end

-- Looked up at boot; the demo has nothing to do in them.
function LateUpdate() end
function FixedUpdate() end
function OnLevelWasLoaded() end

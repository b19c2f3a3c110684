-- The demo's game-server round trip. scripts/demo.sh starts a loopback game server
-- (tests/peers/game_peer.py --echo) and hands its port to the player in the environment variable
-- VOSSA_DEMO_GAME_PORT; without it the demo stays offline. Every network result arrives through
-- the one script entry OnGeneralMsgCallBack(key, payload[, sn]).
Net = {}

local PING_ID = 1000
local port = tonumber(os.getenv("VOSSA_DEMO_GAME_PORT") or "")
local started = false

local function manager()
    return Com.Vossa.Framework.Utils.ioo.networkManager
end

-- Called every frame; connects once the network manager exists.
function Net.Tick()
    if started or not port then return end
    local nm = manager()
    if not nm then return end
    started = true
    print("demo: connecting to the game server at 127.0.0.1:" .. port)
    nm:SendConnect("127.0.0.1", port, "")
end

function OnGeneralMsgCallBack(key, payload, sn)
    if key == 101 then
        print("demo: connected, sending message " .. PING_ID)
        manager():SendSocketMsg(PING_ID, "hello from the demo")
    elseif key == 102 or key == 103 then
        print("demo: connection ended (" .. key .. "): " .. payload)
    else
        print("demo: game server replied to " .. (key - 1) .. " with message " .. key .. ": " .. payload)
    end
end

-- The demo's binary payload and network checks, run once: a message built with ByteBuffer,
-- ciphered with XYZ3DRotator and read back, then a name lookup and a probe of the game server's
-- port (when scripts/demo.sh started one).
Payload = {}

local done = false

function Payload.Run()
    if done then return end
    done = true
    local Utils = Com.Vossa.Framework.Utils
    local w = Utils.ByteBuffer.New()
    w:WriteShort(7)
    w:WriteInt(123456)
    w:WriteDouble(2.5)
    w:WriteBaseString("hello payload")
    local plain = w:ToBytes()
    local sealed = Utils.XYZ3DRotator.Rotate(plain, "demo-key")
    local opened = Utils.XYZ3DRotator.Reversal(sealed, "demo-key")
    local r = Utils.ByteBuffer.New(opened)
    print(string.format("demo: payload of %d bytes ciphered to %d and back: %d %d %s %s", #plain, #sealed,
        r:ReadShort(), r:ReadInt(), tostring(r:ReadDouble()), r:ReadBaseString()))
    print("demo: localhost resolves to " .. NetworkTest.GetIpByHostName("localhost"))
    local port = tonumber(os.getenv("VOSSA_DEMO_GAME_PORT") or "")
    if port then
        print("demo: game server port open: " .. tostring(NetworkTest.TryConnectRemotePort("127.0.0.1", port, 1000)))
    end
end

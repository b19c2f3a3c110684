-- First boot script: the math value types the binding converts with, and the error handler.
local function valuetype(name, fields)
    local t = {}
    t.__index = t
    function t.New(...)
        local v = setmetatable({}, t)
        local args = {...}
        for i, f in ipairs(fields) do v[f] = args[i] or 0 end
        return v
    end
    function t.Get(v)
        local out = {}
        for i, f in ipairs(fields) do out[i] = v[f] end
        return unpack(out)
    end
    _G[name] = t
end

valuetype("Vector2", {"x", "y"})
valuetype("Vector3", {"x", "y", "z"})
valuetype("Vector4", {"x", "y", "z", "w"})
valuetype("Quaternion", {"x", "y", "z", "w"})
valuetype("Color", {"r", "g", "b", "a"})
valuetype("Ray", {"origin", "direction"})
valuetype("Bounds", {"center", "size"})
valuetype("Raycast", {"point", "distance"})
valuetype("Touch", {"fingerId", "position"})

traceback = debug.traceback

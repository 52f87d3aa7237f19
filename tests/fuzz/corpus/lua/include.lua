local part = include("part.lua")
includeGlobal("part.lua")
params = { level = part.level, words = words, title = tostring(FNV1("x")) }
for i = 1, 10 do params.ids = params.ids or {}; params.ids[i] = i * i end

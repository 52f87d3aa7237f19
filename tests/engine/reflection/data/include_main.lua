x = 5
KESTO_ENV = nil
local part = includeLocal("include_part.lua")
localX = part.x
localSeesIncluder = part.seen
xAfterLocal = x
envAfterLocalIsNil = KESTO_ENV == nil
includeGlobal("include_part.lua")
xAfterGlobal = x
envAfterGlobalIsNil = KESTO_ENV == nil
sub = dofile("sub/value.lua")

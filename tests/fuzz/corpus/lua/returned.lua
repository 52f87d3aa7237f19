local base = { level = 3, rate = 2 }
return { params = setmetatable({ title = "returned", ids = { 4, 5 } }, { __index = base }) }

params = { level = 1 }
error("stop")

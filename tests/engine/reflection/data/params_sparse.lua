-- No steps, no lives, and an effect without its class name.
params = { speed = -1, effect = { level = 4 } }

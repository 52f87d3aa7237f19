seen = x
x = 1

level = 7
words = { "included" }

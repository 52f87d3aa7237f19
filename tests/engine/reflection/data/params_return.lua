-- The same parameters returned in one table.
return { params = { lives = 3, speed = 5.0, steps = { 1, 2 }, effect = { __type__ = "Kesto::AlphaFader" } } }

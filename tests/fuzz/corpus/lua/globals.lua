params = {
	on = true, stamp = 2^33 + 1, offset = -5, mask = 4000000000, level = -12, width = 640, delta = -3,
	percent = 250, sign = -100, rate = 0.25, title = "Maze \"one\"\n", name = StringHash("hero"),
	ids = { 1, 2, 3 }, grid = { { 0.5, 1.5 }, { 2 } }, flags = { true, false, true }, words = { "a", "b" },
	leaves = { { x = 1, y = 2.5, tag = 5 }, { x = -1 } }, named = { { leaf = { x = 3 } } },
	x = 9, y = 1.25, pos = { x = 4 }, bytes = { 1, 2, 3, 4, 5 },
	effect = { __type__ = "Fuzz::Fader", strength = 0.5, frames = { 1, 2 }, curve = "ease" },
	effects = { { __type__ = "Fuzz::Burst", count = 3, next = { __type__ = "Fuzz::Fader" } },
		{ __type__ = "Fuzz::Leaf" }, { __type__ = "Nobody" }, { strength = 1 } },
}

-- A template without tags whose definition keeps its defaults.
GD = { components = { { __type__ = "MoveCptGD" }, { __type__ = "ProbeCptGD" } } }

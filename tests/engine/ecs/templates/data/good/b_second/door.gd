GD = { Tags = { "Solid" }, components = { { __type__ = "HealthCptGD", hp = 2 }, { __type__ = "ProbeCptGD" } } }

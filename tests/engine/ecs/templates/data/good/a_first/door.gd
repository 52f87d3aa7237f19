GD = { Tags = { "Solid" }, components = { { __type__ = "HealthCptGD", hp = 1 }, { __type__ = "ProbeCptGD" } } }

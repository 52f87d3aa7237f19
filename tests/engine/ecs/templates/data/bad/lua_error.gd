GD = { components = { { __type__ = "HealthCptGD", hp = 3 }

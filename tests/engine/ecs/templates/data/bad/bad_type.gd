GD = {
    components = {
        { __type__ = "NoSuchCptGD", hp = 1 },
        { hp = 2 },
        { __type__ = "HealthCptGD", hp = 4 },
    },
}

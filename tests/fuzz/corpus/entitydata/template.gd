GD = {
    Tags = { "solid" },
    components = {
        { __type__ = "HealthCptGD", hp = 5 },
        { __type__ = "ProbeCptGD" },
    },
}

-- The player's template: two definitions and tags (one unknown, ignored).
GD = {
    Tags = { "Player", "NoSuchTag" },
    components = {
        { __type__ = "HealthCptGD", hp = 30 },
        { __type__ = "MoveCptGD", speed = 2.5 },
    },
}

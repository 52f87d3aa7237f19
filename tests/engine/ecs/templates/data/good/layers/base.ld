{
    "Tags": ["Solid"],
    "GD": "crate",
    "Components": {
        "HealthCpt": { "hp": 5, "armor": 1.5 },
        "MarkCpt": {}
    }
}

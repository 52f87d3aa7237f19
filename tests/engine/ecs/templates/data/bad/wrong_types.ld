{
    "LDs": "fine",
    "Tags": 5,
    "RemovedTags": {"a": 1},
    "GD": 3,
    "Components": {
        "HealthCpt": { "hp": "many", "armor": true },
        "MoveCpt": 7,
        "NoSuchCpt": {}
    },
    "removed": "HealthCpt"
}

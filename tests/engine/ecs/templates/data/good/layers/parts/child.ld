{
    "LDs": ["base"],
    "Tags": ["Player", 5],
    "RemovedTags": ["solid"],
    "Components": { "HealthCpt": { "hp": 9 } }
}

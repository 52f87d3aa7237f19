{ "Tags": ["Solid"], "Components": { "HealthCpt": { "hp": 7 } } }

{ "LDs": ["child"], "Components": { "HealthCpt": { "armor": 3.0 } } }

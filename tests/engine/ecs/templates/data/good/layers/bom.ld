{"LDs": ["base"], "Tags": ["Enemy"], "Components": {"MoveCpt": {"speed": 4.0, "mode": "walk"}}}

{"LDs": ["cycle_b"], "Tags": ["Solid"]}

{"LDs": ["cycle_a"]}

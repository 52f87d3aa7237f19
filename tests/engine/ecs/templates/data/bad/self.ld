{"LDs": ["self"]}

{"LDs": ["fine", 7], "Tags": ["Player", true, 70]}

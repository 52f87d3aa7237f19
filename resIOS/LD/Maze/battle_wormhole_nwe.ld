{
    "GD": "battle_wormhole_nwe"
}

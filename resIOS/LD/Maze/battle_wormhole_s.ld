{
    "GD": "battle_wormhole_s"
}

{
    "GD": "battle_powerdown_bait"
}

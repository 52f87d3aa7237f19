{
    "GD": "battle_powerup_energizer"
}

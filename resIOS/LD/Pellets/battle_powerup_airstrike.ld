{
    "GD": "battle_powerup_airstrike"
}

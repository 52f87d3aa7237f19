{
    "GD": "battle_powerup_laser"
}

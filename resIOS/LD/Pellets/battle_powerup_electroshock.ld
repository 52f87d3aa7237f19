{
    "GD": "battle_powerup_electroshock"
}

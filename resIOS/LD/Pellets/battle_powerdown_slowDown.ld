{
    "GD": "battle_powerdown_slowDown"
}

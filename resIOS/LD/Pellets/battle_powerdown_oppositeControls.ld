{
    "GD": "battle_powerdown_oppositeControls"
}

{
    "GD": "fx_powerup_in_front"
}

{
    "GD": "fx_powerup_out"
}

{
    "GD": "fx_powerup_time_gained"
}

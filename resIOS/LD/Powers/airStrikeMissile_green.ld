{
    "GD": "airStrikeMissile_green"
}

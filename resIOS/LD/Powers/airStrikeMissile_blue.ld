{
    "GD": "airStrikeMissile_blue"
}

{
    "GD": "airStrikeMissile_yellow"
}

{
    "GD": "airStrikeMissile_pink"
}

{
    "GD": "fx_explosion_yellow"
}

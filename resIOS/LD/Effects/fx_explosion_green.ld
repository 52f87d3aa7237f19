{
    "GD": "fx_explosion_green"
}

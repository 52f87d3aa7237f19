{
    "GD": "fx_explosion_blue"
}

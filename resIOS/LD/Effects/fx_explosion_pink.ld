{
    "GD": "fx_explosion_pink"
}

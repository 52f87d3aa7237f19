{
    "GD": "fx_centerExplosion_green"
}

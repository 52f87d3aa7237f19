{
    "GD": "fx_centerExplosion_blue"
}

{
    "GD": "fx_centerExplosion_pink"
}

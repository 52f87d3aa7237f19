{
    "GD": "fx_centerExplosion_yellow"
}

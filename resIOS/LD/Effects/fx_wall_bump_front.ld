{
    "GD": "fx_wall_bump_front"
}
{
    "GD": "cube_totem_small"
}

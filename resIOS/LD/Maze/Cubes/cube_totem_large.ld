{
    "GD": "cube_totem_large"
}

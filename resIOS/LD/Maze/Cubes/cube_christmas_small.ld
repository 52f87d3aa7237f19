{
    "GD": "cube_christmas_small"
}

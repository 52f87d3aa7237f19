{
    "GD": "cube_christmas_large"
}

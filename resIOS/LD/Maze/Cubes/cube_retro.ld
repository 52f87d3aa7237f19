{
    "GD": "cube_retro"
}

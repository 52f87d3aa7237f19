{
    "GD": "cuberetro11011110"
}

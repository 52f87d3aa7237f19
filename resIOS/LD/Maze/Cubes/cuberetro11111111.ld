{
    "GD": "cuberetro11111111"
}

{
    "GD": "cuberetro11011111"
}

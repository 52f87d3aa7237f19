{
    "GD": "cuberetro00000000"
}

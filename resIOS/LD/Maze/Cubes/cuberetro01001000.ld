{
    "GD": "cuberetro01001000"
}

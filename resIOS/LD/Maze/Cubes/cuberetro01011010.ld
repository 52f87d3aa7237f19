{
    "GD": "cuberetro01011010"
}

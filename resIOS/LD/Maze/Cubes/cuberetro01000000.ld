{
    "GD": "cuberetro01000000"
}

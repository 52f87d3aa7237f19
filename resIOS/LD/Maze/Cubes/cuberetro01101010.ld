{
    "GD": "cuberetro01101010"
}

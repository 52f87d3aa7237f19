{
    "GD": "cuberetro01001010"
}

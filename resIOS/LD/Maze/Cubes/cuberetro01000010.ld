{
    "GD": "cuberetro01000010"
}

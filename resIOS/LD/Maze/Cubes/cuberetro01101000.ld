{
    "GD": "cuberetro01101000"
}

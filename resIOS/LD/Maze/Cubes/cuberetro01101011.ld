{
    "GD": "cuberetro01101011"
}

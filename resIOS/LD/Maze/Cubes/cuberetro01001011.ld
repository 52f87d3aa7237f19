{
    "GD": "cuberetro01001011"
}

{
    "GD": "cuberetro01011110"
}

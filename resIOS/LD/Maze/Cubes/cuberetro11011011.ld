{
    "GD": "cuberetro11011011"
}

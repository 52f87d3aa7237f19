{
    "GD": "CubeJelly"
}

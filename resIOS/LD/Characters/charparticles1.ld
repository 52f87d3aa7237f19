{
    "GD": "charparticles1"
}

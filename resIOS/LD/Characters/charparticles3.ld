{
    "GD": "charparticles3"
}

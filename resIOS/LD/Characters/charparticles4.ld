{
    "GD": "charparticles4"
}

{
    "GD": "charparticles2"
}

{
    "GD": "laser_particles"
}

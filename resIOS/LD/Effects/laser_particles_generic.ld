{
    "GD": "laser_particles_generic"
}

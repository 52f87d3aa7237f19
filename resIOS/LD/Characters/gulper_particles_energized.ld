{
    "GD": "gulper_particles_energized"
}

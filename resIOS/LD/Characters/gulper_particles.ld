{
    "GD": "gulper_particles"
}

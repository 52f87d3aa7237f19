{
    "GD": "gulper_death_decal"
}

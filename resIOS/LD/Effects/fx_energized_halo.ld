{
    "GD": "fx_energized_halo"
}

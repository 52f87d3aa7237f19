{
    "GD": "fx_energized_in_ground"
}

{
    "GD": "fx_energized_out"
}

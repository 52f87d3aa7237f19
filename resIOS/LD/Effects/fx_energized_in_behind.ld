{
    "GD": "fx_energized_in_behind"
}

{
    "GD": "fx_energized_loop_ground"
}

{
    "GD": "Glitchwave"
}

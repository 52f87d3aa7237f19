{
    "GD": "Energizer"
}

{
    "GD": "Laser"
}

{
    "GD": "Chest"
}

{
    "GD": "timerdark"
}

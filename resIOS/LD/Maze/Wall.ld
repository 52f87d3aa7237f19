{
    "GD": "Wall"
}

{
    "GD": "Crystal"
}

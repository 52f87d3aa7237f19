{
    "GD": "target"
}

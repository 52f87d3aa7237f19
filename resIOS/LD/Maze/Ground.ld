{
    "GD": "Ground"
}

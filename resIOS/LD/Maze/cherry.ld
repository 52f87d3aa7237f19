{
    "GD": "cherry"
}

{
    "GD": "bg"
}

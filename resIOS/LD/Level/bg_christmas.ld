{
    "GD": "bg_christmas"
}

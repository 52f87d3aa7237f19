{
    "GD": "battlebot1ghost"
}

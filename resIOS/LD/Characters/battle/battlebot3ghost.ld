{
    "GD": "battlebot3ghost"
}

{
    "GD": "battlebot2ghost"
}

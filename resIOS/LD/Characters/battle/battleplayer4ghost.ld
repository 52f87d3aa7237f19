{
    "GD": "battleplayer4ghost"
}

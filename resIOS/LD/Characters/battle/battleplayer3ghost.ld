{
    "GD": "battleplayer3ghost"
}

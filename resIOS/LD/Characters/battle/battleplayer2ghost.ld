{
    "GD": "battleplayer2ghost"
}

{
    "GD": "battleplayer1ghost"
}

{
    "GD": "learnplayer2ghost"
}

{
    "GD": "learnplayer3ghost"
}

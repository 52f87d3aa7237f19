{
    "GD": "learnplayer1ghost"
}

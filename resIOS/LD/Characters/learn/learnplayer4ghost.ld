{
    "GD": "learnplayer4ghost"
}

{
    "GD": "learnplayercomeback1ghost"
}

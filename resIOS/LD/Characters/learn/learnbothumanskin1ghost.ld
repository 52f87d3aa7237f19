{
    "GD": "learnbothumanskin1ghost"
}

{
    "GD": "learnbothumanskin3ghost"
}

{
    "GD": "learnbothumanskin2ghost"
}

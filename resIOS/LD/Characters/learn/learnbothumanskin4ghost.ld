{
    "GD": "learnbothumanskin4ghost"
}

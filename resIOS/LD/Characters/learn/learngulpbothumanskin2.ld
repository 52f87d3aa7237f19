{
    "GD": "learngulpbothumanskin2"
}

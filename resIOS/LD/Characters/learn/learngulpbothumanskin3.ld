{
    "GD": "learngulpbothumanskin3"
}

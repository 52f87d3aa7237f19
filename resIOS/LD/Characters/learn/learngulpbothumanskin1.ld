{
    "GD": "learngulpbothumanskin1"
}

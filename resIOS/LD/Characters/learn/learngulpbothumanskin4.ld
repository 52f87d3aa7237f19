{
    "GD": "learngulpbothumanskin4"
}

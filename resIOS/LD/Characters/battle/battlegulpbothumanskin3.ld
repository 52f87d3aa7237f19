{
    "GD": "battlegulpbothumanskin3"
}

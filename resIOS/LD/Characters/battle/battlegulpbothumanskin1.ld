{
    "GD": "battlegulpbothumanskin1"
}

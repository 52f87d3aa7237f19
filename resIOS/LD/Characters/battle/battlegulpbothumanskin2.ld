{
    "GD": "battlegulpbothumanskin2"
}

{
    "GD": "battlegulpbothumanskin4"
}

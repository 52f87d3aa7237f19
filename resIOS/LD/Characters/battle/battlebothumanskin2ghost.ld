{
    "GD": "battlebothumanskin2ghost"
}

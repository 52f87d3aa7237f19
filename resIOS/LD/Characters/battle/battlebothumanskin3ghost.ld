{
    "GD": "battlebothumanskin3ghost"
}

{
    "GD": "battlebothumanskin1ghost"
}

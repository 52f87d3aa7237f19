{
    "GD": "battlebothumanskin4ghost"
}

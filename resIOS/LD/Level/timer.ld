{
    "GD": "timer"
}

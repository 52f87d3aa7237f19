{
    "GD": "learnbot2ghost"
}

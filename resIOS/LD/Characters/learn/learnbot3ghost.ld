{
    "GD": "learnbot3ghost"
}

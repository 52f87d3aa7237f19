{
    "GD": "learnbot1ghost"
}

{
    "GD": "learnbot4ghost"
}

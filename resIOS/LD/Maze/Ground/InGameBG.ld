{
    "GD": "InGameBG"
}

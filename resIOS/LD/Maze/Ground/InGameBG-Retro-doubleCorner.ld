{
    "GD": "InGameBG-Retro-doubleCorner"
}

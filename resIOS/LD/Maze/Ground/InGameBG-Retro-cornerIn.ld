{
    "GD": "InGameBG-Retro-cornerIn"
}

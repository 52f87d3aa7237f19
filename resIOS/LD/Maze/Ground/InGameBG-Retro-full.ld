{
    "GD": "InGameBG-Retro-full"
}

{
    "GD": "InGameBG-Retro-tp-center"
}

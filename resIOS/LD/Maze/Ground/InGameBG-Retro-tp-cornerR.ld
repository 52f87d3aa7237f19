{
    "GD": "InGameBG-Retro-tp-cornerR"
}

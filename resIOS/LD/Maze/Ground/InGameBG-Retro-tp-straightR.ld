{
    "GD": "InGameBG-Retro-tp-straightR"
}

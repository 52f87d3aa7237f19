{
    "GD": "InGameBG-Retro-tp-straightL"
}

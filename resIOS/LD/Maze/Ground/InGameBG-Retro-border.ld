{
    "GD": "InGameBG-Retro-border"
}

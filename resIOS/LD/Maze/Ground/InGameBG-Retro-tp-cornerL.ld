{
    "GD": "InGameBG-Retro-tp-cornerL"
}

{
    "GD": "InGameBG-Retro-cornerOut"
}

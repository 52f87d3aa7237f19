{
    "GD": "JellyStartLevelFX"
}

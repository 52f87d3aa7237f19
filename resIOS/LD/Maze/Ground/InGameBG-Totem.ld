{
    "GD": "InGameBG-Totem"
}

{
    "GD": "InGameUnderTeleportBG"
}

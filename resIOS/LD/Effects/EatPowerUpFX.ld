{
    "GD": "EatPowerUpFX"
}

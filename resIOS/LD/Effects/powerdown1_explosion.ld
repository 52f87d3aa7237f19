{
    "GD": "powerdown1_explosion"
}

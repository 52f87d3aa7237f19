{
    "GD": "AirStrike"
}

{
    "GD": "HeartBeatFX"
}

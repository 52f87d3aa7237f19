{
    "GD": "bg_retro"
}

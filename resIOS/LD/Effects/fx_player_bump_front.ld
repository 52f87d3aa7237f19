{
    "GD": "fx_player_bump_front"
}
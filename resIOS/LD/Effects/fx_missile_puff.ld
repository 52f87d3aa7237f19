{
    "GD": "fx_missile_puff"
}

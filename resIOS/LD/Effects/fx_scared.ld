{
    "GD": "fx_scared"
}

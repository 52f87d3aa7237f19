{
    "GD": "pos_to_reach"
}

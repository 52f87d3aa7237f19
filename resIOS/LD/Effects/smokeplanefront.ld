{
    "GD": "smokeplanefront"
}

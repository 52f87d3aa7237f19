{
    "GD": "fx_gulpdot_in"
}

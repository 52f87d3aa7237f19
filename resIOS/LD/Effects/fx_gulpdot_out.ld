{
    "GD": "fx_gulpdot_out"
}

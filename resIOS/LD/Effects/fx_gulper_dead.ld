{
    "GD": "fx_gulper_dead"
}

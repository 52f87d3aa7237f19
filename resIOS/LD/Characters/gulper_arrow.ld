{
    "GD": "gulper_arrow"
}

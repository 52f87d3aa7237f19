{
    "GD": "gulper_over_smoke_powerdown2"
}

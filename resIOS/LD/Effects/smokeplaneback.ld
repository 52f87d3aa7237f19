{
    "GD": "smokeplaneback"
}

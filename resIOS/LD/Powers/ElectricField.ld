{
    "GD": "ElectricField"
}

{
    "GD": "ElectricPlane"
}

{
    "GD": "OppositeControls"
}

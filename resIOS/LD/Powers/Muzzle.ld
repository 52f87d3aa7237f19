{
    "GD": "Muzzle"
}

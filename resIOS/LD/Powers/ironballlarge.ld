{
    "GD": "ironballlarge"
}

{
    "GD": "Tomb"
}

{
    "GD": "Trap"
}
